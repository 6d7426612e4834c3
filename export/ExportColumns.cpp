/*
 * Works out what an export's columns are called and which optional ones exist, from the header and
 * the selection alone, without reading samples. mathExportable answers first whether the math
 * channel gets a column; the name and the fill are then built from the same header records.
 */
#include "export/ExportColumns.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "graph/MathChannelFill.h"
#include "platform/Cp1250.h"

namespace kvx::cli {

std::vector<std::string> channelColumnNames(const RecordingHeader& header, const ExportSelection& selection) {
    std::vector<std::string> names;
    for (const std::uint32_t channel : selection.channels) {
        std::string name = cp1250ToUtf8(header.channels[channel].shortNameText());
        // "time_s" is refused because the CSV's first column has it. The fallback number is the
        // file's, not the column's: an unnamed channel of index 2 becomes "CH3" even as the first
        // column.
        if (name.empty() || name == "time_s" || std::find(names.begin(), names.end(), name) != names.end())
            name = "CH" + std::to_string(channel + 1);
        names.push_back(std::move(name));
    }
    // A channel measuring something other than volts says what: "Áram [A]".
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Units follow in a second pass so that the duplicate test compares bare names: two
        // channels called "X", in volts and amperes, become "X" and "CH2 [A]".
        const Probe probe = probeOf(header.channels[selection.channels[k]]);
        if (!probe.showsVolts()) names[k] += " [" + std::string(probe.unitText()) + "]";
    }
    return names;
}

bool mathExportable(std::uint32_t channelCount, const MathChannel& math) {
    // Source B counts only for an operation that uses it; otherwise its index may be out of range.
    return math.enabled && math.sourceA < channelCount && (!usesSourceB(math.operation) || math.sourceB < channelCount);
}

std::string mathColumnName(const RecordingHeader& header, const MathChannel& math) {
    std::string name(math.nameText().empty() ? "Math" : math.nameText());
    std::array<char, kProbeUnitBytes + 1> buffer{};
    const std::string_view unit = mathChannelUnit(math, header.channels, buffer);
    if (!unit.empty()) {
        name += " [";
        name += unit;
        name += ']';
    }
    return name;
}

MathFill mathExportFill(const RecordingHeader& header, const MathChannel& math) {
    // Only the operation, the sources and their probes count here: the scale is the screen's.
    return mathFillOf(math, header.channels, 1.0, 8.0);
}

std::vector<ObdPanelDefinition> activeObdPanels(const RecordingHeader& header) {
    std::vector<ObdPanelDefinition> panels;
    for (const ObdPanelDefinition& panel : header.obdPanels)
        if (panel.pid != 0) panels.push_back(panel);
    return panels;
}

}  // namespace kvx::cli
