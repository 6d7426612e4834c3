#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "acquisition/BlockSums.h"
#include "device/LoggerContract.h"
#include "types/SampleBlock.h"

namespace kvx {

// One block's per-channel extremes, copied out of the block.
struct BlockExtremes {
    std::array<std::uint16_t, logger::kMaxChannels> minimum;
    std::array<std::uint16_t, logger::kMaxChannels> maximum;
};
static_assert(sizeof(BlockExtremes) == 32);

// Per-lane extremes of a stretch of a block's flat samples: lane j holds the
// samples whose flat index is j mod 8. A stretch that starts at a multiple of
// eight therefore describes every channel count alike (channel c is the fold
// of the lanes j with j mod N == c).
using LaneExtremes = BlockExtremes;

// A block's samples in eight equal parts of 448.
inline constexpr std::size_t kBlockParts = 8;
inline constexpr std::size_t kPartSamples = logger::kSamplesPerPacket / kBlockParts;
static_assert(kPartSamples * kBlockParts == logger::kSamplesPerPacket && kPartSamples % 8 == 0);

// And in cuts, one to a part: a column boundary in a block reads the raw
// samples of the cut it falls in. Finer cuts read fewer (32 of 112 save 15 %
// of a fill at 10 s/div) but cost 64 bytes a cut and slot, resident once the
// ring has been round: 32 MB for 32 cuts against 8 MB for these
// (bench/BM_Fill's BM_FillIndexLevels measures what each level buys).
inline constexpr std::size_t kBlockCuts = 8;
inline constexpr std::size_t kCutSamples = logger::kSamplesPerPacket / kBlockCuts;
static_assert(kCutSamples * kBlockCuts == logger::kSamplesPerPacket && kCutSamples % 8 == 0);
static_assert(kPartSamples % kCutSamples == 0);

// Where a column boundary falls in cut k of a block, the column before it needs
// the block's samples before the cut and the column after it those after the
// cut: both in one cache line, so a boundary costs that line and the raw
// samples of one cut.
struct alignas(64) BlockCut {
    LaneExtremes before;  // cuts 0 .. k-1 (empty for k = 0)
    LaneExtremes after;   // cuts k+1 .. kBlockCuts - 1 (empty for the last)
};
static_assert(sizeof(BlockCut) == 64);

// Which of the index's finer levels a fill given the index takes: both (the
// default), or fewer, so that a benchmark measures what each level buys and a
// test checks that the fill's result does not depend on them. Without cuts a
// column boundary inside a block takes the parts beside it and the raw samples
// of the part it falls in; without parts, raw samples where the parts served.
enum class IndexLevels { partsAndCuts, partsOnly, cutsOnly, none };
void setFillIndexLevels(IndexLevels levels);
IndexLevels fillIndexLevels();

// One answer as the index's answer log keeps it: the ring slot of its block and the answer.
struct LoggedAnswer {
    std::uint16_t slot = 0;
    ObdSlot answer;
    std::uint8_t spare = 0;
};
static_assert(sizeof(LoggedAnswer) == 8);

// The log holds eight answers for every slot of the ring, so the answers of
// the held blocks and of the block being written always fit.
inline constexpr std::uint32_t kAnswerLogEntries = 16384 * kObdSlotsPerBlock;
inline constexpr std::uint32_t kAnswerLogMask = kAnswerLogEntries - 1;

// What a fill needs of every slot of the ring, kept beside it in contiguous
// arrays: the walk over minutes of data then reads 512 KB of extremes (and the
// answers of the blocks that have any) in order instead of one cache line in
// each of thousands of 7240-byte blocks, and a column boundary inside a block
// reads one cut's raw samples instead of the block's.
// Slot k describes ring slot k; it is written together with the slot.
//
// The blocks' OBD answers are kept densely, in the order the blocks were
// written: a fill over minutes of data reads a few thousand answers of 8
// bytes in a row instead of a line of each block that has one. The answers
// of block k are log positions firstAnswer[k] .. firstAnswer[k] +
// answerCount[k] - 1 (modulo kAnswerLogEntries, in slot order as the block
// holds them, empty slots left out). Blocks written one after the other
// (appends, a rebuilt held range) keep their answers one after the other, so
// the held blocks' answers form one stretch of the log in ring order.
struct BlockIndex {
    std::array<BlockExtremes, 16384> extremes;
    std::array<std::uint8_t, 16384> answerCount;   // 0 .. 8
    std::array<std::uint32_t, 16384> firstAnswer;  // log position, counting on past the log's end
    std::array<LoggedAnswer, kAnswerLogEntries> log;
    std::uint32_t logEnd = 0;  // the next log position to write
    // For a column that lies inside one block: the parts wholly inside it.
    std::array<std::array<LaneExtremes, kBlockParts>, 16384> parts;
    // For a column that begins or ends in a block.
    std::array<std::array<BlockCut, kBlockCuts>, 16384> cuts;
    // For a mean or an RMS over whole blocks (1.5 MB).
    std::array<BlockSums, 16384> sums;

    void set(std::uint32_t slot, const SampleBlock& block);
    // Every slot empty, as a fresh mapping: the arrays' pages go back to the
    // system, so only slots written afterwards are resident. The log's
    // positions count on (clearAnswers). The index lies in a private
    // anonymous mapping of its own.
    void clear();
    // No answers and an empty log, its positions counting on from logEnd (the
    // extremes, parts and cuts are left as they are).
    void clearAnswers();
};
static_assert(sizeof(BlockIndex::extremes) == 16384 * 8 * 2 * 2);
static_assert(sizeof(BlockIndex::parts) == 16384 * kBlockParts * 8 * 2 * 2);
static_assert(sizeof(BlockIndex::cuts) == 16384 * kBlockCuts * 64);
static_assert(sizeof(BlockIndex::sums) == 16384 * 96);

}  // namespace kvx
