#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recording/RecordingReader.h"
#include "types/MathChannel.h"

namespace kvx::cli {

// What an export takes from a recording: some of its channels over a time range.
// Sample i of a channel in block b lies at b x 7168 + i x 2N microseconds.
struct ExportSelection {
    std::uint32_t channelCount = 1;       // of the file
    std::vector<std::uint32_t> channels;  // 0-based, in the order asked for
    std::uint64_t fromMicros = 0;         // samples at from <= t < to
    std::uint64_t toMicros = 0;
    std::uint64_t firstBlock = 0;  // the blocks holding them
    std::uint64_t endBlock = 0;
    // The math channel's column after the channels' (one that mathExportable allows).
    std::optional<MathChannel> math;

    // The per-channel sample indices of block `block` inside the range: [first, end).
    std::pair<std::uint32_t, std::uint32_t> sampleRange(std::uint64_t block) const;
    // Sample instants per channel over the whole range.
    std::uint64_t sampleCount() const;
};

// Checks the options against the file: times in seconds (from >= 0, to > from,
// from before the end), channels as "1,3,..." (1-based, each at most once, at
// most the file's channel count). Refusals throw a CliError with exit code 2.
ExportSelection selectExport(const RecordingInfo& info, std::optional<double> fromSeconds,
                             std::optional<double> toSeconds, const std::optional<std::string>& channelList);

}  // namespace kvx::cli
