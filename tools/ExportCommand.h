#pragma once

#include "export/RecordingExport.h"

namespace kvx::cli {

// `export`: checks everything before it creates the output, writes it under a
// temporary name and renames it when complete (exportRecording), with the
// progress line on a terminal.
int runExport(const ExportRequest& request);

}  // namespace kvx::cli
