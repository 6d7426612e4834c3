#pragma once

#include "tools/ObdConnection.h"

namespace kvx::cli {

struct ObdClearRequest {
    ObdRequest obd;
    bool yes = false;  // clear without asking
};

// `obd clear`: asks on the console as the control panel asks (unless `yes`),
// connects, clears the codes and reads the stored codes afresh.
int runObdClear(const ObdClearRequest& request);

}  // namespace kvx::cli
