/*
 * Converts a screen's start and time base, or two times on it, into a run of ring blocks. It works
 * in sample offsets per channel, limits them to the data held, then splits them into block and
 * sample positions; an early return leaves the run without samples.
 */
#include "measure/ScreenRun.h"

#include <algorithm>
#include <cmath>

#include "acquisition/SampleStore.h"

namespace kvx::measure {

BlockRun screenRun(const FillParams& params, const SpanChoice& span) {
    BlockRun run;
    const std::uint32_t n = params.channelCount;
    if (!params.ring || !logger::isValidChannelCount(static_cast<int>(n))) return run;
    run.blocks = params.ring;
    run.index = params.index;
    run.mask = kRingMask;
    run.channelCount = n;
    const std::uint32_t w = params.writeIndex & kRingMask;
    const std::uint32_t b = params.screenStart.block & kRingMask;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    // The masked difference survives the ring's wrap: start kRingMask - 1 and write index 3 give 5
    // blocks.
    const std::uint64_t held = std::uint64_t{(w - b) & kRingMask} * spb;  // samples from b's first on
    const std::uint64_t s = std::min<std::uint64_t>(params.screenStart.sample, spb - 1);
    if (held <= s) return run;

    // Sample offsets from the screen's start.
    const double p = 2.0 * n;
    const double screen = 10.0 * params.usPerDivision;
    double from = 0.0;
    double end = std::ceil(screen / p);
    if (span.betweenTimes) {
        const double a = std::clamp(std::min(span.fromUs, span.toUs), 0.0, screen);
        const double z = std::clamp(std::max(span.fromUs, span.toUs), 0.0, screen);
        // Both ends are inclusive: with 4 us between samples, 10 to 20 us gives offsets 3 up to 6
        // exclusive, the samples at 12, 16 and 20 us.
        from = std::ceil(a / p);
        end = std::floor(z / p) + 1.0;
    }
    const std::uint64_t first = s + static_cast<std::uint64_t>(from);
    const std::uint64_t last = std::min<std::uint64_t>(s + static_cast<std::uint64_t>(end), held);  // exclusive
    if (last <= first) return run;
    run.first = (b + static_cast<std::uint32_t>(first / spb)) & kRingMask;
    run.firstSample = static_cast<std::uint32_t>(first % spb);
    run.count = static_cast<std::uint32_t>((last - 1) / spb - first / spb + 1);
    // Counting from last - 1 makes an end on a block border give spb, not 0 in a further block.
    run.endSample = static_cast<std::uint32_t>((last - 1) % spb + 1);
    return run;
}

}  // namespace kvx::measure
