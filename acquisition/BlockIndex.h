#pragma once

#include <algorithm>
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

// A block's samples in eight equal parts. A part's size is a multiple of
// eight, so its flat sample k always belongs to lane k mod 8 whatever the
// channel count; the fill folds lane j into channel j mod N.
inline constexpr std::size_t kBlockParts = 8;
inline constexpr std::size_t kPartSamples = logger::kSamplesPerPacket / kBlockParts;  // 448
static_assert(kPartSamples * kBlockParts == logger::kSamplesPerPacket && kPartSamples % 8 == 0);

// Per-lane extremes of one part of a block (lane j: flat samples j, j + 8, ...).
using PartExtremes = BlockExtremes;

// What a fill over whole blocks needs of every slot of the ring, kept beside
// it in contiguous arrays: the walk over minutes of data then reads 512 KB of
// extremes (and the answers of the blocks that have any) in order instead of
// one cache line in each of thousands of 7240-byte blocks.
// Slot k describes ring slot k; it is written together with the slot.
struct BlockIndex {
    std::array<BlockExtremes, 16384> extremes;
    std::array<std::uint8_t, 16384> hasObd;  // non-zero: the block holds an OBD answer
    std::array<std::array<ObdSlot, kObdSlotsPerBlock>, 16384> answers;  // the block's OBD slots
    // Each block's parts: a column boundary inside a block then costs the raw
    // samples of the one part it cuts, not of the whole block.
    std::array<std::array<PartExtremes, kBlockParts>, 16384> parts;

    void set(std::uint32_t slot, const SampleBlock& block) {
        extremes[slot] = BlockExtremes{block.minimum, block.maximum};
        bool any = false;
        for (const ObdSlot& answer : block.obd) any = any || answer.pid != 0;
        hasObd[slot] = any ? 1 : 0;
        answers[slot] = block.obd;
        for (std::size_t part = 0; part < kBlockParts; ++part) {
            const std::uint16_t* src = block.samples.data() + part * kPartSamples;
            PartExtremes e;
            e.minimum.fill(0xFFFF);
            e.maximum.fill(0);
            for (std::size_t i = 0; i < kPartSamples; i += 8)
                for (std::size_t j = 0; j < 8; ++j) {
                    e.minimum[j] = std::min(e.minimum[j], src[i + j]);
                    e.maximum[j] = std::max(e.maximum[j], src[i + j]);
                }
            parts[slot][part] = e;
        }
    }
};
static_assert(sizeof(BlockIndex::extremes) == 16384 * 8 * 2 * 2);
static_assert(sizeof(BlockIndex::parts) == 16384 * kBlockParts * 8 * 2 * 2);

}  // namespace kvx
