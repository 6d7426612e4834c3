#pragma once

#include <optional>
#include <string>

namespace kvx::cli {

struct RecordRequest {
    std::string output;
    std::optional<double> seconds;  // none: until Ctrl+C
    std::optional<int> channels;    // none: the logger's 8
    bool simulate = false;
    std::string scenario;  // with simulate: empty = the built-in scenario
};

// `record`: connects like the program does, starts the stream and writes every
// block to the file until the time is up, Ctrl+C, a write failure or an unplug.
int runRecord(const RecordRequest& request);

}  // namespace kvx::cli
