#pragma once

#include <array>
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

// What a fill over whole blocks needs of every slot of the ring, kept beside
// it in contiguous arrays: the walk over minutes of data then reads 512 KB of
// extremes (and the answers of the blocks that have any) in order instead of
// one cache line in each of thousands of 7240-byte blocks.
// Slot k describes ring slot k; it is written together with the slot.
struct BlockIndex {
    std::array<BlockExtremes, 16384> extremes;
    std::array<std::uint8_t, 16384> hasObd;  // non-zero: the block holds an OBD answer
    std::array<std::array<ObdSlot, kObdSlotsPerBlock>, 16384> answers;  // the block's OBD slots

    void set(std::uint32_t slot, const SampleBlock& block) {
        extremes[slot] = BlockExtremes{block.minimum, block.maximum};
        bool any = false;
        for (const ObdSlot& answer : block.obd) any = any || answer.pid != 0;
        hasObd[slot] = any ? 1 : 0;
        answers[slot] = block.obd;
    }
};
static_assert(sizeof(BlockIndex::extremes) == 16384 * 8 * 2 * 2);

}  // namespace kvx
