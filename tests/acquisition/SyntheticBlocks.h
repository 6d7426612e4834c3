#pragma once

// Test helpers that make SampleBlocks the way the converter would (samples,
// per-channel extremes, OBD slots) and feed them into a sample store.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <vector>

#include "acquisition/SampleStore.h"
#include "types/SampleBlock.h"

namespace kvx::test {

// Sample value of `channel` at position `sample` of its block.
using SampleFn = std::function<std::uint16_t(std::uint32_t sample, std::uint32_t channel)>;

// Recomputes the per-channel minimum and maximum of an N-channel block
// (65535 and 0 for the channels at or above N).
void computeExtremes(SampleBlock& block, int channels);

// An N-channel block whose samples come from `value`; extremes computed, OBD slots empty.
SampleBlock makeBlock(int channels, const SampleFn& value);

// A block of uniformly random stored values in [low, high].
SampleBlock randomBlock(int channels, std::mt19937& random, std::uint16_t low = 0, std::uint16_t high = 0x7FFF);

// Appends `count` blocks; block k gets its samples from value(k, sample, channel).
void feed(SampleStore& store, int channels, std::uint32_t count,
          const std::function<std::uint16_t(std::uint32_t block, std::uint32_t sample, std::uint32_t channel)>& value);

// Appends `count` random blocks.
void feedRandom(SampleStore& store, int channels, std::uint32_t count, std::mt19937& random);

}  // namespace kvx::test
