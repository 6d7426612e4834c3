#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

// And in 32 cuts of 112, four to a part.
inline constexpr std::size_t kBlockCuts = 32;
inline constexpr std::size_t kCutSamples = logger::kSamplesPerPacket / kBlockCuts;
static_assert(kCutSamples * kBlockCuts == logger::kSamplesPerPacket && kCutSamples % 8 == 0);
static_assert(kPartSamples % kCutSamples == 0);

// Where a column boundary falls in cut k of a block, the column before it needs
// the block's samples before the cut and the column after it those after the
// cut: both in one cache line, so a boundary costs that line and the raw
// samples of one cut.
struct alignas(64) BlockCut {
    LaneExtremes before;  // cuts 0 .. k-1 (empty for k = 0)
    LaneExtremes after;   // cuts k+1 .. 31 (empty for k = 31)
};
static_assert(sizeof(BlockCut) == 64);

// What a fill needs of every slot of the ring, kept beside it in contiguous
// arrays: the walk over minutes of data then reads 512 KB of extremes (and the
// answers of the blocks that have any) in order instead of one cache line in
// each of thousands of 7240-byte blocks, and a column boundary inside a block
// reads one cut's raw samples instead of the block's.
// Slot k describes ring slot k; it is written together with the slot.
struct BlockIndex {
    std::array<BlockExtremes, 16384> extremes;
    std::array<std::uint8_t, 16384> hasObd;  // non-zero: the block holds an OBD answer
    std::array<std::array<ObdSlot, kObdSlotsPerBlock>, 16384> answers;  // the block's OBD slots
    // For a column that lies inside one block: the parts wholly inside it.
    std::array<std::array<LaneExtremes, kBlockParts>, 16384> parts;
    // For a column that begins or ends in a block.
    std::array<std::array<BlockCut, kBlockCuts>, 16384> cuts;

    void set(std::uint32_t slot, const SampleBlock& block);
};
static_assert(sizeof(BlockIndex::extremes) == 16384 * 8 * 2 * 2);
static_assert(sizeof(BlockIndex::parts) == 16384 * kBlockParts * 8 * 2 * 2);
static_assert(sizeof(BlockIndex::cuts) == 16384 * kBlockCuts * 64);

}  // namespace kvx
