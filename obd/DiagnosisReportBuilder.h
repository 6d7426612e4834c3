#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "obd/DiagnosisReport.h"
#include "obd/DiagnosisReportSource.h"

namespace kvx {

class CodeReadings;
class ObdRowSet;
struct VehicleDiagnosis;

// Everything one report shows, as it stands when the report is asked for.
struct DiagnosisReportInput {
    std::string when;                          // date and time of the report, UTF-8
    const VehicleDiagnosis* vehicle = nullptr;  // null: the vehicle's fields and tables show "–"
    const CodeReadings* codes = nullptr;        // null: no list was read
    std::vector<ReportLiveValue> liveValues;
};

namespace report {
// What a field or a table shows where the program has nothing to say.
inline constexpr std::string_view kNothing = "–";
}  // namespace report

// The report's content: the head (date and time, VIN, control unit, calibration
// IDs, MIL, code count and engine kind, worded as the readiness dialog), the readiness table, the stored, pending and
// permanent code lists with their descriptions and units, the freeze frame,
// and the live values. Texts from the vehicle and the tables are converted
// from Windows-1250.
DiagnosisReport buildDiagnosisReport(const DiagnosisReportInput& input);

// The values the OBD rows under the graph show now: each row with a PID, its
// catalogue description, the value at cursor A ("-" where there is none) and unit.
std::vector<ReportLiveValue> shownLiveValues(ObdRowSet& rows);

}  // namespace kvx
