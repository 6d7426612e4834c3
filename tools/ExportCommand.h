#pragma once

#include "export/RecordingExport.h"

namespace kvx::cli {

// `export`: checks everything before it creates the output, writes it under a
// temporary name and renames it when complete (exportRecording), with the
// progress line on a terminal. With `trailerMath`, a request without a math
// channel takes the file's trailer's: when it is on, it adds its column.
int runExport(const ExportRequest& request, bool trailerMath = true);

}  // namespace kvx::cli
