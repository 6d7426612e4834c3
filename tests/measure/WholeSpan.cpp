/*
 * Measures channel 0 over a ring's first blocks by running the measurement's passes directly,
 * without a screen or rows.
 */
#include "WholeSpan.h"

#include <array>

#include "acquisition/SampleStore.h"
#include "measure/SpanMeasurement.h"

namespace kvx::test {

measure::BlockRun wholeRun(const SyntheticRing& ring, std::uint32_t channels, std::uint32_t blocks) {
    return measure::BlockRun{ring.blocks.data(), ring.index.get(), 0, kRingMask, blocks, 0,
                             static_cast<std::uint32_t>(logger::kSamplesPerPacket) / channels, channels};
}

measure::ChannelMeasurement measureWhole(const SyntheticRing& ring, std::uint32_t channels, std::uint32_t blocks,
                                         std::uint64_t budget) {
    measure::SpanMeasurement work;
    // The three masks select bit 0, channel 0, so only out[0] is returned.
    work.begin(channels, 1, 1, 1, budget);
    const measure::BlockRun run = wholeRun(ring, channels, blocks);
    work.addLevels(run);
    // The edge pass reads the same run again, after the levels of the whole span have been
    // gathered.
    work.beginEdges();
    work.addEdges(run);
    std::array<measure::ChannelMeasurement, logger::kMaxChannels> out;
    work.finish(out);
    return out[0];
}

}  // namespace kvx::test
