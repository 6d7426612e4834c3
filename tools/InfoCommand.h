#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "recording/RecordingReader.h"

namespace kvx::cli {

class RecordingSource;

// What `info` reports of a recording: its header and what the blocks hold.
struct RecordingSummary {
    std::string path;
    RecordingInfo info;
    std::uint64_t obdAnswers = 0;  // non-empty OBD slots over all blocks
};

// Reads the whole file once (block by block) to count the OBD answers.
RecordingSummary summarise(RecordingSource& source);

// The report as text lines, and as one JSON object (field names in tools/README.md).
std::string summaryText(const RecordingSummary& summary);
std::string summaryJson(const RecordingSummary& summary);

// `info FILE [--json]`: writes the report to stdout.
int runInfo(const std::string& path, bool json);

}  // namespace kvx::cli
