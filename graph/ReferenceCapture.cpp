/*
 * Copies a screen's worth of one channel out of the store's ring of sample blocks. The two start
 * functions turn a screen position into a block and a sample, and capture walks forward from there
 * to the newest block held. Block indices wrap through kRingMask.
 */
#include "graph/ReferenceCapture.h"

#include <algorithm>

#include "acquisition/SampleStore.h"

namespace kvx::reference {

namespace {

// Microseconds between two samples of the same channel: 2 per channel in use, so 8 with four
// channels.
std::uint64_t samplePeriodOf(const SampleStore& store) { return 2 * static_cast<std::uint64_t>(store.channelCount()); }

}  // namespace

std::optional<RingStart> liveScreenStart(const SampleStore& store) {
    const auto before = store.liveScreenStartBeforeEnd();
    if (!before) return std::nullopt;
    // The inverse of the store's arithmetic: whole blocks back, then whole samples on.
    const std::uint64_t p = samplePeriodOf(store);
    // Rounded up to whole blocks. A start 2.5 packet durations before the end goes 3 blocks back,
    // and the half packet left over becomes the sample within that block.
    const std::uint64_t blocks = (*before + logger::kPacketDurationUs - 1) / logger::kPacketDurationUs;
    if (blocks == 0 || blocks > store.heldBlocks()) return std::nullopt;
    return RingStart{(store.writeIndex() - static_cast<std::uint32_t>(blocks)) & kRingMask,
                     static_cast<std::uint32_t>((blocks * logger::kPacketDurationUs - *before) / p)};
}

std::optional<RingStart> screenStartAt(const SampleStore& store, std::uint64_t position, std::uint32_t usPerDivision) {
    const std::uint32_t held = store.heldBlocks();
    if (held == 0) return std::nullopt;
    // The screen is ten divisions wide, so its left edge lies five before the centre. The times
    // are unsigned, hence the stop at 0 before subtracting.
    const std::uint64_t half = 5 * std::uint64_t{usPerDivision};
    const std::uint64_t start = position < half ? 0 : position - half;
    const std::uint64_t window = store.windowStart();
    const std::uint32_t oldest = store.oldestIndex() & kRingMask;
    // Clamped to the held range as the fill clamps it.
    if (start < window) return RingStart{oldest, 0};
    const std::uint64_t off = start - window;
    const std::uint64_t blocks = off / logger::kPacketDurationUs;
    // Past the data held, the start is the newest block, the one just before the write index.
    if (blocks >= held) return RingStart{(store.writeIndex() - 1) & kRingMask, 0};
    return RingStart{static_cast<std::uint32_t>((oldest + blocks) & kRingMask),
                     static_cast<std::uint32_t>((off % logger::kPacketDurationUs) / samplePeriodOf(store))};
}

std::optional<ReferenceTrace> capture(const SampleStore& store, int channel, RingStart start, std::uint64_t spanUs) {
    const auto n = static_cast<std::uint32_t>(store.channelCount());
    if (!logger::isValidChannelCount(static_cast<int>(n)) || channel < 0 || static_cast<std::uint32_t>(channel) >= n)
        return std::nullopt;
    const std::uint64_t p = samplePeriodOf(store);
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const std::uint32_t write = store.writeIndex() & kRingMask;
    std::uint32_t b = start.block & kRingMask;
    std::uint32_t s = start.sample;
    // The write index is where the walk ends, so a start there has no data to give.
    if (b == write || store.heldBlocks() == 0) return std::nullopt;

    ReferenceTrace trace;
    trace.channel = static_cast<std::uint8_t>(channel);
    trace.samplePeriodUs = static_cast<std::uint32_t>(p);
    // One more than the screen's samples, and the one its walk ends on.
    const std::uint64_t wanted = std::min<std::uint64_t>(spanUs / p + 2, ReferenceTrace::kMaxSamples);
    trace.samples.reserve(static_cast<std::size_t>(wanted));
    while (trace.samples.size() < wanted) {
        if (s >= spb) {
            s = 0;
            b = (b + 1) & kRingMask;
            // Reaching the write index means the newest block is used up; the trace is then
            // shorter than wanted.
            if (b == write) break;
        }
        // A block's samples are interleaved by channel: with n = 4, sample 3 of channel 1 is at 3
        // * 4 + 1 = 13.
        trace.samples.push_back(store.block(b).samples[std::size_t{s} * n + static_cast<std::size_t>(channel)]);
        ++s;
    }
    return trace;
}

}  // namespace kvx::reference
