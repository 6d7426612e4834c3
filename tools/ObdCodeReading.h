#pragma once

#include <string_view>
#include <vector>

#include "obd/ObdHeadlessRun.h"
#include "tools/ObdScanReport.h"

namespace kvx::cli {

class ObdConnection;

// One reading of the session's trouble-code list: the list opened, the
// sequence run and waited for, its rows taken out in UTF-8 (descriptions
// without their filling spaces). A reading that failed (an error answer such
// as "CAN ERROR", no answer) throws the command's error; `what` names it.
std::vector<ObdScanReport::Code> readCodes(ObdConnection& connection, ObdHeadlessRun::Sequence sequence,
                                           std::string_view what);

}  // namespace kvx::cli
