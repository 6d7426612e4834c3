#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvx {
struct VehicleDiagnosis;
}

namespace kvx::cli {

// What `obd scan` found, in UTF-8, ready to print: absent values and empty
// lists where the vehicle gave nothing.
struct ObdScanReport {
    struct Code {
        std::string code;  // "P0133"
        std::optional<std::string> description;
        std::optional<std::string> ecu;  // the unit that reported it
    };
    struct Monitor {
        std::string monitor;  // the stable id ("catalyst")
        std::string label;    // the table's Hungarian label
        std::string status;   // "complete", "incomplete" or "unsupported"
        std::string statusLabel;  // as the table shows it: "kész", "nem kész", "nem támogatott"
    };
    struct FrameValue {
        std::string pid;  // two hex digits
        std::string name;
        double value = 0;
        std::string text;  // the value as shown, with the catalogue's decimals
        std::string unit;
    };
    struct FreezeFrame {
        std::string code;
        std::vector<FrameValue> values;
    };

    std::optional<std::string> vin;
    std::vector<std::string> calibrationIds;
    std::optional<std::string> ecuName;
    bool mil = false;
    std::vector<Monitor> readiness;
    std::vector<Code> storedCodes;
    std::vector<Code> pendingCodes;
    std::vector<Code> permanentCodes;
    std::optional<FreezeFrame> freezeFrame;
};

// The identity, readiness and freeze frame of `diagnosis` into `report`,
// converted to UTF-8; what the vehicle did not give stays absent or empty. The
// MIL comes from the diagnosis once its status is known.
void addDiagnosis(ObdScanReport& report, const VehicleDiagnosis& diagnosis);

// One JSON object (the field names of the tool's README), with a line end.
std::string scanJson(const ObdScanReport& report);
// The same for a reader: one item a line, the code lists under the program's labels.
std::string scanText(const ObdScanReport& report);

}  // namespace kvx::cli
