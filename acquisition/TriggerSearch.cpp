/*
 * Finds the newest edge of one channel in the sample ring and turns it into the block and sample
 * where a live screen starts. searchTrigger walks back one sample at a time from a point behind
 * the write position, and screenStartFor steps back from the point found to the left border of the
 * screen. liveTriggerStart chains the two once holdsSearchSpan has confirmed enough data. No state
 * is kept between calls, and block indices are masked after each subtraction so that they wrap
 * with the ring.
 */
#include "acquisition/TriggerSearch.h"

#include "device/LoggerContract.h"

namespace kvx::trigger {

namespace {
constexpr std::uint32_t kMask = 0x3FFF;
constexpr std::uint64_t kBlockUs = logger::kPacketDurationUs;
constexpr std::uint64_t kLiveLagUs = 200000;
constexpr std::uint16_t kValueBits = 0x7FFF;

// Times in the search are unsigned; a trigger time can only make them shrink
// to zero, never below (the marker lies within the plot).
std::uint64_t lessTime(std::uint64_t base, std::int32_t time) {
    // Signed arithmetic lets a negative time add to the base: 5000 with -1000 gives 6000, while
    // 5000 with 8000 gives 0.
    const std::int64_t value = static_cast<std::int64_t>(base) - time;
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}
}  // namespace

std::uint32_t searchedChannel(const TriggerSettings& settings, std::uint32_t channelCount) {
    return settings.source >= 0 && static_cast<std::uint32_t>(settings.source) < channelCount
               ? static_cast<std::uint32_t>(settings.source)
               : 0u;
}

TriggerFind searchTrigger(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                          std::int32_t triggerTimeUs) {
    const std::uint32_t n = ring.channelCount;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const std::uint64_t p = 2u * n;
    const std::uint64_t t = usPerDivision;
    const std::uint32_t w = ring.write & kMask;
    const std::uint32_t r = ring.oldest & kMask;
    const std::uint32_t source = searchedChannel(settings, n);
    const std::uint16_t raw = settings.rawLevel;

    const std::uint64_t d = lessTime(5 * t + kLiveLagUs, triggerTimeUs);
    const std::uint64_t q = d / kBlockUs;
    // With n = 1, t = 1000 and trigger time 0, d is 205000, so q is 28 and the walk starts 29
    // blocks before w, 2148 samples back from that block's last one.
    std::uint32_t b = (w - static_cast<std::uint32_t>(q) - 1u) & kMask;
    std::uint32_t j = spb - static_cast<std::uint32_t>((d - q * kBlockUs) / p) - 1u;
    std::uint64_t budget = 10 * t;
    const bool rising = settings.edge == TriggerEdge::Rising;
    bool armed = false;
    bool edge = false;

    for (;;) {
        const std::uint16_t v = ring.ring[b].samples[std::size_t{j} * n + source] & kValueBits;
        // The walk runs against time, so a rising edge shows its high side first. With raw 100 and
        // samples 98, 100, 103 in time order, 103 arms, 100 does nothing and 98 is the edge.
        if (rising) {
            if (!armed && v > raw) armed = true;
            else if (armed && v < raw) edge = true;
        } else {
            if (!armed && v < raw) armed = true;
            else if (armed && v > raw) edge = true;
        }
        if (edge) break;
        // Tested before the subtraction because the unsigned budget would otherwise wrap and the
        // walk would run on.
        if (budget < p) break;
        budget -= p;
        if (j == 0) {
            if (b == r) break;
            b = (b - 1u) & kMask;
            j = spb;
        }
        --j;
    }
    return TriggerFind{RingPosition{b, j}, edge};
}

RingPosition findTriggerPoint(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                              std::int32_t triggerTimeUs) {
    return searchTrigger(ring, settings, usPerDivision, triggerTimeUs).point;
}

bool holdsSearchSpan(const RingView& ring, std::uint32_t usPerDivision) {
    const std::uint64_t available = std::uint64_t{(ring.write - ring.oldest) & kMask} * kBlockUs;
    return available >= 10 * std::uint64_t{usPerDivision} + kLiveLagUs;
}

RingPosition screenStartFor(const RingView& ring, RingPosition point, std::uint32_t usPerDivision,
                            std::int32_t triggerTimeUs) {
    const std::uint32_t n = ring.channelCount;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const std::uint64_t p = 2u * n;
    const std::uint32_t r = ring.oldest & kMask;
    const std::uint64_t bigP = lessTime(5 * std::uint64_t{usPerDivision}, -triggerTimeUs);
    // Passing this test leaves the start at least one block after the oldest, which is room for
    // the borrow below.
    if (bigP >= std::uint64_t{(point.block - r) & kMask} * kBlockUs) return RingPosition{r, 0};
    const std::uint64_t q = bigP / kBlockUs;
    std::uint32_t start = (point.block - static_cast<std::uint32_t>(q)) & kMask;
    const auto s = static_cast<std::uint32_t>((bigP - q * kBlockUs) / p);
    if (point.sample >= s) return RingPosition{start, point.sample - s};
    if (start == r) return RingPosition{start, 0};
    start = (start - 1u) & kMask;
    // With 3584 samples per block, sample 1000 and s = 2500 give sample 2084 of the block before.
    return RingPosition{start, point.sample + spb - s};
}

RingPosition liveTriggerStart(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                              std::int32_t triggerTimeUs) {
    if (!holdsSearchSpan(ring, usPerDivision)) return RingPosition{ring.oldest & kMask, 0};
    // The edge flag is dropped here, so a walk without an edge still places the screen, by where
    // it ended.
    const RingPosition point = findTriggerPoint(ring, settings, usPerDivision, triggerTimeUs);
    return screenStartFor(ring, point, usPerDivision, triggerTimeUs);
}

}  // namespace kvx::trigger
