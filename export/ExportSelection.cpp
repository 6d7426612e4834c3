#include "export/ExportSelection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "export/CliError.h"
#include "export/SampleVolts.h"
#include "recording/RecordingFormat.h"

namespace kvx::cli {

namespace {

std::vector<std::uint32_t> parseChannels(const std::string& list, std::uint32_t channelCount) {
    std::vector<std::uint32_t> channels;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item(list.data() + start, comma - start);
        unsigned number = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        if (item.empty() || error != std::errc{} || end != item.data() + item.size())
            throw badInput("--channels: '" + std::string(item) + "' is not a channel number");
        if (number < 1 || number > channelCount)
            throw badInput("--channels: channel " + std::string(item) + " is not in the recording (it has " +
                           std::to_string(channelCount) + ")");
        if (std::find(channels.begin(), channels.end(), number - 1) != channels.end())
            throw badInput("--channels: channel " + std::string(item) + " is listed twice");
        channels.push_back(number - 1);
        start = comma + 1;
    }
    return channels;
}

// The first whole microsecond at or after a time in seconds. Samples lie on
// whole microseconds, so a range [from, to) in seconds holds the same samples as
// [firstMicrosAtOrAfter(from), firstMicrosAtOrAfter(to)): rounding to the nearest
// microsecond instead would take a sample before `from` and drop one before `to`.
// `seconds * 1e6` is itself rounded, so the candidate is checked the other way:
// t / 1e6 is the double nearest to t microseconds, the same double the option's
// text gives when it names t exactly ("0.007168"), so such a time stays itself.
std::uint64_t firstMicrosAtOrAfter(double seconds, const char* option) {
    if (!std::isfinite(seconds) || seconds < 0) throw badInput(std::string(option) + " must be a time of 0 s or more");
    constexpr double kBeyondAnyRecording = 1e18;  // µs: some 30,000 years
    if (seconds * 1e6 >= kBeyondAnyRecording) return static_cast<std::uint64_t>(kBeyondAnyRecording);
    const auto at = [](std::uint64_t micros) { return static_cast<double>(micros) / 1e6; };
    auto micros = static_cast<std::uint64_t>(std::ceil(seconds * 1e6));
    while (micros > 0 && at(micros - 1) >= seconds) --micros;
    while (at(micros) < seconds) ++micros;
    return micros;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> ExportSelection::sampleRange(std::uint64_t block) const {
    const std::uint64_t period = samplePeriodMicros(channelCount);
    const std::uint64_t perBlock = samplesPerChannel(channelCount);
    const std::uint64_t start = block * kRecordingBlockMicros;
    // The first index at or after `from`, the first at or after `to`, both within the block.
    const auto indexAt = [&](std::uint64_t t) -> std::uint64_t {
        if (t <= start) return 0;
        return std::min(perBlock, (t - start + period - 1) / period);
    };
    return {static_cast<std::uint32_t>(indexAt(fromMicros)), static_cast<std::uint32_t>(indexAt(toMicros))};
}

std::uint64_t ExportSelection::sampleCount() const {
    std::uint64_t count = 0;
    if (firstBlock >= endBlock) return 0;
    const auto [firstFrom, firstEnd] = sampleRange(firstBlock);
    count += firstEnd - firstFrom;
    if (endBlock - firstBlock > 1) {
        const auto [lastFrom, lastEnd] = sampleRange(endBlock - 1);
        count += lastEnd - lastFrom;
        count += (endBlock - firstBlock - 2) * samplesPerChannel(channelCount);
    }
    return count;
}

ExportSelection selectExport(const RecordingInfo& info, std::optional<double> fromSeconds,
                             std::optional<double> toSeconds, const std::optional<std::string>& channelList) {
    ExportSelection selection;
    selection.channelCount = info.header.channelCount;
    if (channelList) {
        selection.channels = parseChannels(*channelList, selection.channelCount);
    } else {
        for (std::uint32_t k = 0; k < selection.channelCount; ++k) selection.channels.push_back(k);
    }
    const std::uint64_t duration = info.totalTime();
    selection.fromMicros = fromSeconds ? firstMicrosAtOrAfter(*fromSeconds, "--from") : 0;
    selection.toMicros = toSeconds ? std::min(firstMicrosAtOrAfter(*toSeconds, "--to"), duration) : duration;
    if (fromSeconds || toSeconds) {
        if (toSeconds && fromSeconds && *toSeconds <= *fromSeconds)
            throw badInput("the time range is empty or reversed (--to must be after --from)");
        if (selection.fromMicros >= duration)
            throw badInput("the time range starts at or after the end of the recording (" +
                           std::to_string(static_cast<double>(duration) / 1e6) + " s)");
        if (selection.toMicros <= selection.fromMicros) throw badInput("the time range is empty");
    }
    selection.firstBlock = selection.fromMicros / kRecordingBlockMicros;
    selection.endBlock = std::min(info.blockCount, (selection.toMicros + kRecordingBlockMicros - 1) / kRecordingBlockMicros);
    if (selection.sampleCount() == 0 && (fromSeconds || toSeconds))
        throw badInput("the time range holds no sample");
    return selection;
}

}  // namespace kvx::cli
