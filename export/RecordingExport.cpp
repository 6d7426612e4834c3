/*
 * Runs one export from request to finished file: the selection is checked, the output opened under
 * a temporary name, one of two writers fills it, and the commit comes last. A writer that throws
 * skips the commit.
 */
#include "export/RecordingExport.h"

#include "export/AtomicOutputFile.h"
#include "export/CsvExport.h"
#include "export/ExportColumns.h"
#include "export/ExportProgress.h"
#include "export/ExportSelection.h"
#include "export/RecordingSource.h"
#include "export/SigrokExport.h"

namespace kvx::cli {

std::string exportPathFor(const std::string& input, ExportFormat format) {
    const std::string suffix = format == ExportFormat::csv ? ".csv" : ".sr";
    const std::size_t slash = input.rfind('/');
    const std::size_t dot = input.rfind('.');
    // A dot counts only inside the last path component and not as its first character after a
    // slash: "a.b/rec" gives "a.b/rec.csv" and "dir/.rec" gives "dir/.rec.csv".
    const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasSuffix ? input.substr(0, dot) : input) + suffix;
}

void exportRecording(RecordingSource& source, const ExportRequest& request, ExportProgress& progress) {
    ExportSelection selection = selectExport(source.info(), request.fromSeconds, request.toSeconds, request.channels);
    if (request.math && mathExportable(source.info().header.channelCount, *request.math)) selection.math = request.math;
    AtomicOutputFile output(request.output);
    const std::uint64_t blocks = selection.endBlock - selection.firstBlock;
    if (request.format == ExportFormat::csv) {
        progress.begin(blocks);
        writeCsv(source, selection, output, &progress, request.csvDialect);
    } else {
        // Counted per block and column here: 10 blocks of 2 channels and math make 30 units, where
        // CSV has 10.
        progress.begin(blocks * (selection.channels.size() + (selection.math ? 1 : 0)));
        output.releaseDescriptor();
        writeSigrokSession(source, selection, output.temporaryPath(), &progress);
    }
    output.commit();
}

}  // namespace kvx::cli
