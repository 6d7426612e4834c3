/*
 * Fills blocks with computed or random samples and appends them to a store on the calling thread.
 * Both block makers write the samples first and then call computeExtremes, which reads them back.
 */
#include "SyntheticBlocks.h"

#include <algorithm>
#include <chrono>

namespace kvx::test {

void computeExtremes(SampleBlock& block, int channels) {
    // Channels without samples keep these values, so their minimum lies above their maximum.
    block.minimum.fill(0xFFFF);
    block.maximum.fill(0);
    const auto n = static_cast<std::size_t>(channels);
    for (std::size_t c = 0; c < n; ++c) {
        std::uint16_t mn = 0xFFFF;
        std::uint16_t mx = 0;
        for (std::size_t k = c; k < block.samples.size(); k += n) {
            mn = std::min(mn, block.samples[k]);
            mx = std::max(mx, block.samples[k]);
        }
        block.minimum[c] = mn;
        block.maximum[c] = mx;
    }
}

SampleBlock makeBlock(int channels, const SampleFn& value) {
    SampleBlock block{};
    const auto n = static_cast<std::uint32_t>(channels);
    // With 4 channels, k = 9 is sample 2 of channel 1; channels must not be 0, as it is the
    // divisor.
    for (std::uint32_t k = 0; k < block.samples.size(); ++k) block.samples[k] = value(k / n, k % n);
    computeExtremes(block, channels);
    return block;
}

SampleBlock randomBlock(int channels, std::mt19937& random, std::uint16_t low, std::uint16_t high) {
    SampleBlock block{};
    // Both ends count: 10 to 12 gives 3. In 32 bits the full range gives 65536, where 16 bits
    // would wrap to a zero divisor.
    const std::uint32_t span = std::uint32_t{high} - low + 1;
    for (auto& sample : block.samples) sample = static_cast<std::uint16_t>(low + random() % span);
    computeExtremes(block, channels);
    return block;
}

void feed(SampleStore& store, int channels, std::uint32_t count,
          const std::function<std::uint16_t(std::uint32_t, std::uint32_t, std::uint32_t)>& value) {
    for (std::uint32_t b = 0; b < count; ++b)
        store.appendBlock(makeBlock(channels, [&](std::uint32_t s, std::uint32_t c) { return value(b, s, c); }));
}

void feedRandom(SampleStore& store, int channels, std::uint32_t count, std::mt19937& random) {
    for (std::uint32_t b = 0; b < count; ++b) store.appendBlock(randomBlock(channels, random));
}

}  // namespace kvx::test
