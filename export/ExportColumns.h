#pragma once

#include <string>
#include <vector>

#include "acquisition/FillRequest.h"
#include "export/ExportSelection.h"
#include "recording/RecordingHeader.h"
#include "types/MathChannel.h"

namespace kvx::cli {

// The UTF-8 names of the exported channels: the short name, "CH<n>" when it is
// empty or taken by an earlier column; a channel whose probe does not measure
// volts has its unit after the name ("CH1 [A]").
std::vector<std::string> channelColumnNames(const RecordingHeader& header, const ExportSelection& selection);

// Whether a recording of `channelCount` channels gives the math channel a
// column: it is on and the file holds its sources.
bool mathExportable(std::uint32_t channelCount, const MathChannel& math);
// The math column's name: the math channel's name ("Math" when it has none)
// with its unit, as a channel's: "P [W]".
std::string mathColumnName(const RecordingHeader& header, const MathChannel& math);
// What mathValue computes the column's values with: the definition with the
// probes of its sources' records in `header`.
MathFill mathExportFill(const RecordingHeader& header, const MathChannel& math);

// The OBD value rows that have a PID, in panel order.
std::vector<ObdPanelDefinition> activeObdPanels(const RecordingHeader& header);

}  // namespace kvx::cli
