#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/ObdConnection.h"

namespace kvx::cli {

struct ObdLiveRequest {
    ObdRequest obd;
    std::vector<std::string> pids;  // "0C", or "14.1" for a PID's second value
    std::optional<double> seconds;  // none: until Ctrl+C
    int intervalMs = 500;
};

// `obd live`: connects and asks for the values in rounds, one CSV row a round
// on stdout (a time column, then each value decoded by the catalogue's rules).
int runObdLive(const ObdLiveRequest& request);

}  // namespace kvx::cli
