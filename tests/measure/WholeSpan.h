#pragma once

// A synthetic ring's first blocks as one span, and the channel measurement over it.

#include <cstdint>

#include "SyntheticSignal.h"
#include "measure/BlockRun.h"
#include "measure/Quantity.h"

namespace kvx::test {

// Blocks 0 .. blocks - 1 of the ring, of N channels, every sample.
measure::BlockRun wholeRun(const SyntheticRing& ring, std::uint32_t channels, std::uint32_t blocks);

// Every quantity of channel 0 of N over those blocks, its edge scan within
// `budget` samples (0: no limit).
measure::ChannelMeasurement measureWhole(const SyntheticRing& ring, std::uint32_t channels, std::uint32_t blocks,
                                         std::uint64_t budget = 0);

}  // namespace kvx::test
