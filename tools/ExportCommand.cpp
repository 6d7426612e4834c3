/*
 * Fills what an export request leaves open from the recording and its path (math channel, output
 * name), then runs the export on that resolved copy with a progress line.
 */
#include "tools/ExportCommand.h"

#include "export/ProgressLine.h"
#include "export/RecordingSource.h"

namespace kvx::cli {

int runExport(const ExportRequest& request, bool trailerMath) {
    RecordingSource source(request.input);
    ExportRequest resolved = request;
    if (trailerMath && !resolved.math) resolved.math = source.metadata().math;
    if (resolved.output.empty()) resolved.output = exportPathFor(request.input, request.format);
    ProgressLine progress;
    exportRecording(source, resolved, progress);
    progress.finish();
    return 0;
}

}  // namespace kvx::cli
