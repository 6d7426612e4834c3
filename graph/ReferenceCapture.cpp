#include "graph/ReferenceCapture.h"

#include <algorithm>

#include "acquisition/SampleStore.h"

namespace kvx {

std::optional<ReferenceTrace> captureReference(const SampleStore& store, int channel, std::uint64_t beforeEndUs,
                                               std::uint64_t spanUs) {
    const auto n = static_cast<std::uint32_t>(store.channelCount());
    if (!logger::isValidChannelCount(static_cast<int>(n)) || channel < 0 || static_cast<std::uint32_t>(channel) >= n)
        return std::nullopt;
    const std::uint64_t p = 2 * std::uint64_t{n};
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const std::uint32_t write = store.writeIndex();
    const std::uint32_t held = store.heldBlocks();
    // The block and sample `beforeEndUs` names (the inverse of the store's own
    // liveScreenStartBeforeEnd): `blocks` blocks back, then whole samples on.
    const std::uint64_t blocks = (beforeEndUs + logger::kPacketDurationUs - 1) / logger::kPacketDurationUs;
    if (blocks == 0 || blocks > held) return std::nullopt;
    std::uint32_t b = (write - static_cast<std::uint32_t>(blocks)) & kRingMask;
    std::uint32_t s = static_cast<std::uint32_t>((blocks * logger::kPacketDurationUs - beforeEndUs + p - 1) / p);

    ReferenceTrace trace;
    trace.channel = static_cast<std::uint8_t>(channel);
    trace.samplePeriodUs = static_cast<std::uint32_t>(p);
    const std::uint64_t wanted = std::min<std::uint64_t>(spanUs / p + 2, ReferenceTrace::kMaxSamples);
    trace.samples.reserve(static_cast<std::size_t>(wanted));
    while (trace.samples.size() < wanted) {
        if (s >= spb) {
            s = 0;
            b = (b + 1) & kRingMask;
            if (b == (write & kRingMask)) break;
        }
        trace.samples.push_back(store.block(b).samples[std::size_t{s} * n + static_cast<std::size_t>(channel)]);
        ++s;
    }
    if (trace.samples.empty()) return std::nullopt;
    return trace;
}

}  // namespace kvx
