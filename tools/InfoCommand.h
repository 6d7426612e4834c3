#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "recording/RecordingReader.h"
#include "recording/RecordingTrailer.h"

namespace kvx::cli {

class RecordingSource;

// What `info` reports of a recording: its header and size, and what the
// blocks hold when they were asked for.
struct RecordingSummary {
    std::string path;
    RecordingInfo info;
    std::optional<std::uint64_t> obdAnswers;  // non-empty OBD slots over all blocks, when counted
    TrailerStatus trailer = TrailerStatus::none;
    RecordingMetadata metadata;  // the trailer's, when it was read
};

// The header and the size alone, so it costs the same for a file of any
// length; with `countAnswers` the whole file is read once (block by block)
// to count the OBD answers.
RecordingSummary summarise(RecordingSource& source, bool countAnswers);

// The report as text lines, and as one JSON object (field names in tools/README.md).
std::string summaryText(const RecordingSummary& summary);
std::string summaryJson(const RecordingSummary& summary);

// `info FILE [--json] [--count-answers]`: writes the report to stdout.
int runInfo(const std::string& path, bool json, bool countAnswers);

}  // namespace kvx::cli
