#include "export/ExportColumns.h"

#include <algorithm>

#include "platform/Cp1250.h"

namespace kvx::cli {

std::vector<std::string> channelColumnNames(const RecordingHeader& header, const ExportSelection& selection) {
    std::vector<std::string> names;
    for (const std::uint32_t channel : selection.channels) {
        std::string name = cp1250ToUtf8(header.channels[channel].shortNameText());
        if (name.empty() || name == "time_s" || std::find(names.begin(), names.end(), name) != names.end())
            name = "CH" + std::to_string(channel + 1);
        names.push_back(std::move(name));
    }
    // A channel measuring something other than volts says what: "Áram [A]".
    for (std::size_t k = 0; k < names.size(); ++k) {
        const Probe probe = probeOf(header.channels[selection.channels[k]]);
        if (!probe.showsVolts()) names[k] += " [" + std::string(probe.unitText()) + "]";
    }
    return names;
}

std::vector<ObdPanelDefinition> activeObdPanels(const RecordingHeader& header) {
    std::vector<ObdPanelDefinition> panels;
    for (const ObdPanelDefinition& panel : header.obdPanels)
        if (panel.pid != 0) panels.push_back(panel);
    return panels;
}

}  // namespace kvx::cli
