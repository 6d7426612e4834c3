#pragma once

#include <string>
#include <vector>

#include "export/ExportSelection.h"
#include "recording/RecordingHeader.h"

namespace kvx::cli {

// The UTF-8 names of the exported channels: the short name, "CH<n>" when it is
// empty or taken by an earlier column; a channel whose probe does not measure
// volts has its unit after the name ("CH1 [A]").
std::vector<std::string> channelColumnNames(const RecordingHeader& header, const ExportSelection& selection);

// The OBD value rows that have a PID, in panel order.
std::vector<ObdPanelDefinition> activeObdPanels(const RecordingHeader& header);

}  // namespace kvx::cli
