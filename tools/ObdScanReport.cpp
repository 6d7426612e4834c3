/*
 * Turns the session's diagnosis into plain UTF-8 strings and renders the finished report as JSON
 * or as text. addDiagnosis does the conversion from the vehicle's and catalogue's CP1250 texts,
 * while the code lists are filled in by the caller. Both renderers only read the report, so either
 * can be used once it is complete. Absent values become null in JSON and a dash in text.
 */
#include "tools/ObdScanReport.h"

#include <nlohmann/json.hpp>

#include "dtc/TroubleCodeKind.h"
#include "obd/VehicleDiagnosis.h"
#include "platform/Cp1250.h"

namespace kvx::cli {

namespace {

// Fields in the order the README gives them.
using Json = nlohmann::ordered_json;

// The null is written out, so the key stays in the object even when there is no value.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json codesJson(const std::vector<ObdScanReport::Code>& codes) {
    // A default Json would be null; starting from an array makes an empty list print as [].
    Json list = Json::array();
    for (const ObdScanReport::Code& code : codes)
        list.push_back({{"code", code.code}, {"description", optionalText(code.description)}, {"ecu", optionalText(code.ecu)}});
    return list;
}

void appendCodes(std::string& text, TroubleCodeKind kind, const std::vector<ObdScanReport::Code>& codes) {
    // The count stands on the label's line even when it is 0, and the line for no codes then
    // follows it.
    text += std::string(countLabel(kind)) + " " + std::to_string(codes.size()) + "\n";
    if (codes.empty()) text += "  Nincs hibakód\n";
    for (const ObdScanReport::Code& code : codes) {
        text += "  " + code.code;
        if (code.ecu) text += " [" + *code.ecu + "]";
        if (code.description) text += "  " + *code.description;
        text += "\n";
    }
}

// An empty text from the vehicle means no value, so that it prints as null or a dash and not as a
// blank.
std::optional<std::string> vehicleText(std::string_view bytes) {
    return bytes.empty() ? std::nullopt : std::optional<std::string>(cp1250ToUtf8(bytes));
}

// Always two digits: 12 gives "0C", its high half 0 and its low half 12.
std::string hexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

}  // namespace

void addDiagnosis(ObdScanReport& report, const VehicleDiagnosis& diagnosis) {
    report.vin = vehicleText(diagnosis.vin.view());
    // The lists are cleared before filling, so a second call replaces the earlier entries instead
    // of adding to them.
    report.calibrationIds.clear();
    for (const auto& id : diagnosis.calibrationIds) report.calibrationIds.push_back(cp1250ToUtf8(id.view()));
    report.ecuName = vehicleText(diagnosis.ecuName.view());
    // While the status is unknown, the value the caller has already set is kept.
    if (diagnosis.statusKnown) report.mil = diagnosis.mil;
    report.readiness.clear();
    for (const ReadinessRow& row : diagnosis.readiness)
        report.readiness.push_back({std::string(readiness::monitorId(row.monitor)),
                                    std::string(readiness::monitorLabel(row.monitor)),
                                    std::string(readiness::statusId(row.status)),
                                    std::string(readiness::statusLabel(row.status))});
    report.freezeFrame.reset();
    // A frame counts as present only with the code that caused it. This return skips the rest of
    // the function, so anything not tied to the freeze frame has to be filled in above.
    if (!diagnosis.freezeFrame.code) return;
    ObdScanReport::FreezeFrame& frame = report.freezeFrame.emplace();
    frame.code = std::string(diagnosis.freezeFrame.code->view());
    for (const FreezeFrameValue& value : diagnosis.freezeFrame.values)
        frame.values.push_back({hexByte(value.pid), cp1250ToUtf8(value.name), value.value,
                                cp1250ToUtf8(value.text.view()), cp1250ToUtf8(value.unit)});
}

std::string scanJson(const ObdScanReport& report) {
    // The keys come out in the order they are assigned here, because Json is the ordered kind;
    // moving a line changes the output.
    Json out;
    out["vin"] = optionalText(report.vin);
    out["calibrationIds"] = report.calibrationIds;
    out["ecuName"] = optionalText(report.ecuName);
    out["mil"] = report.mil;
    Json readiness = Json::array();
    // Only the stable ids go into the JSON; the Hungarian labels are for scanText.
    for (const ObdScanReport::Monitor& monitor : report.readiness)
        readiness.push_back({{"monitor", monitor.monitor}, {"status", monitor.status}});
    out["readiness"] = readiness;
    out["storedCodes"] = codesJson(report.storedCodes);
    out["pendingCodes"] = codesJson(report.pendingCodes);
    out["permanentCodes"] = codesJson(report.permanentCodes);
    if (report.freezeFrame) {
        Json values = Json::array();
        // The number itself is given, not the shown text. JSON has no NaN or infinity, and the
        // library writes either as null.
        for (const ObdScanReport::FrameValue& value : report.freezeFrame->values)
            values.push_back({{"pid", value.pid}, {"name", value.name}, {"value", value.value}, {"unit", value.unit}});
        out["freezeFrame"] = {{"code", report.freezeFrame->code}, {"values", values}};
    } else {
        out["freezeFrame"] = nullptr;
    }
    // dump throws on a string that is not valid UTF-8, so the texts must have been converted
    // before they reach the report.
    return out.dump(2) + "\n";
}

std::string scanText(const ObdScanReport& report) {
    std::string text;
    text += "VIN:             " + report.vin.value_or("-") + "\n";
    std::string ids;
    // The separator goes in front of each id but the first: two ids A and B give "A, B".
    for (const std::string& id : report.calibrationIds) ids += (ids.empty() ? "" : ", ") + id;
    text += "Calibration IDs: " + (ids.empty() ? std::string("-") : ids) + "\n";
    text += "ECU name:        " + report.ecuName.value_or("-") + "\n";
    text += std::string("MIL:             ") + (report.mil ? "on" : "off") + "\n";
    // With no monitors the dash stands on the same line, in the column of the values above;
    // otherwise the line ends here and the monitors follow, indented.
    text += "Readiness:" + std::string(report.readiness.empty() ? "       -\n" : "\n");
    for (const ObdScanReport::Monitor& monitor : report.readiness)
        text += "  " + monitor.label + ": " + monitor.statusLabel + "\n";
    appendCodes(text, TroubleCodeKind::Stored, report.storedCodes);
    appendCodes(text, TroubleCodeKind::Pending, report.pendingCodes);
    appendCodes(text, TroubleCodeKind::Permanent, report.permanentCodes);
    if (!report.freezeFrame) {
        text += "Freeze frame:    -\n";
        return text;
    }
    text += "Freeze frame:    " + report.freezeFrame->code + "\n";
    for (const ObdScanReport::FrameValue& value : report.freezeFrame->values) {
        // The shown text is right-aligned for the panel's column.
        const std::size_t first = value.text.find_first_not_of(' ');
        // npos means that the text is empty or only spaces. It is then used as it stands, since
        // substr throws for a start beyond the end.
        const std::string shown = first == std::string::npos ? value.text : value.text.substr(first);
        text += "  " + value.pid + " " + value.name + ": " + shown + (value.unit.empty() ? "" : " " + value.unit) + "\n";
    }
    return text;
}

}  // namespace kvx::cli
