#pragma once

#include "tools/ObdConnection.h"

namespace kvx::cli {

struct ObdScanRequest {
    ObdRequest obd;
    bool json = false;
};

// `obd scan`: connects and reads what the vehicle tells of itself and its
// codes, printed as text or as one JSON object on stdout.
int runObdScan(const ObdScanRequest& request);

}  // namespace kvx::cli
