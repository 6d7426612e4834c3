#include "graph/ReferenceFromRecording.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "recording/RecordingReader.h"

namespace kvx::reference {

RecordingSpan fromRecording(RecordingFile& file, int channel, std::uint64_t startUs, std::uint64_t spanUs) {
    RecordingReader reader;
    RecordingInfo info;
    if (reader.inspect(file, info) != OpenStatus::opened) return {RecordingSpanStatus::unreadable, std::nullopt};
    const std::uint32_t n = info.header.channelCount;
    if (channel < 0 || static_cast<std::uint32_t>(channel) >= n) return {RecordingSpanStatus::noSuchChannel, std::nullopt};
    if (startUs >= info.totalTime()) return {RecordingSpanStatus::pastEnd, std::nullopt};

    // The block and sample a screen starting at `startUs` starts on, as the fill finds them.
    const std::uint64_t p = 2 * std::uint64_t{n};
    const std::uint64_t perBlock = logger::kSamplesPerPacket / n;
    const std::uint64_t firstBlock = startUs / logger::kPacketDurationUs;
    const std::uint64_t firstSample = (startUs % logger::kPacketDurationUs) / p;
    // One more than the screen's samples, and the one its walk ends on.
    const std::uint64_t wanted = std::min<std::uint64_t>(spanUs / p + 2, ReferenceTrace::kMaxSamples);
    const std::uint64_t blocks =
        std::min((firstSample + wanted + perBlock - 1) / perBlock, info.blockCount - firstBlock);

    // A ring of the reader's kind just larger than the span (at most 2^20 samples: a few megabytes).
    std::vector<SampleBlock> ring(std::bit_ceil(blocks + 1));
    const WindowLoadResult loaded =
        reader.loadWindow(file, RecordingWindow{firstBlock, static_cast<std::uint32_t>(blocks)}, ring);
    if (loaded.status != OpenStatus::opened) return {RecordingSpanStatus::unreadable, std::nullopt};

    ReferenceTrace trace;
    trace.channel = static_cast<std::uint8_t>(channel);
    trace.samplePeriodUs = static_cast<std::uint32_t>(p);
    trace.samples.reserve(static_cast<std::size_t>(std::min(wanted, blocks * perBlock - firstSample)));
    for (std::uint64_t b = 0; b < loaded.loaded && trace.samples.size() < wanted; ++b) {
        const auto& samples = ring[static_cast<std::size_t>(b)].samples;
        for (std::uint64_t s = b == 0 ? firstSample : 0; s < perBlock && trace.samples.size() < wanted; ++s)
            trace.samples.push_back(samples[static_cast<std::size_t>(s * n + static_cast<std::uint64_t>(channel))]);
    }
    return {RecordingSpanStatus::taken, std::move(trace)};
}

}  // namespace kvx::reference
