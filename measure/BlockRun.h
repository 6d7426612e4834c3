#pragma once

#include <cstdint>

#include "acquisition/BlockIndex.h"
#include "types/SampleBlock.h"

namespace kvx::measure {

// A run of consecutive blocks to measure over: blocks[(first + k) & mask] for
// k < count, from per-channel sample firstSample of the first block to
// endSample (exclusive) of the last. A run of the sample ring has mask
// kRingMask and the ring's block index (slot k of the index describes ring
// slot k); a run read from a file is a plain array (mask ~0) without one, and
// its samples are read (the extremes a file stores are outside data).
struct BlockRun {
    const SampleBlock* blocks = nullptr;
    const BlockIndex* index = nullptr;
    std::uint32_t first = 0;
    std::uint32_t mask = ~std::uint32_t{0};
    std::uint32_t count = 0;
    std::uint32_t firstSample = 0;
    std::uint32_t endSample = 0;
    std::uint32_t channelCount = 1;  // N = 1, 2, 4 or 8
};

}  // namespace kvx::measure
