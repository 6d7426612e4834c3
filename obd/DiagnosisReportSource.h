#pragma once

#include <string>
#include <vector>

namespace kvx {

struct VehicleDiagnosis;

// One value as the window shows it now, UTF-8.
struct ReportLiveValue {
    std::string name;
    std::string value;
    std::string unit;
};

// What a report takes from beyond the control panel at the moment it is made:
// the vehicle's diagnosis and the live values shown. The main window answers.
class DiagnosisReportSource {
public:
    virtual ~DiagnosisReportSource() = default;
    // The diagnosis read from the vehicle so far; null while the program has none.
    virtual const VehicleDiagnosis* vehicleDiagnosis() const = 0;
    virtual std::vector<ReportLiveValue> liveValues() const = 0;
};

}  // namespace kvx
