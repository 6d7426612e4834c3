#include "tools/ExportCommand.h"

#include "export/AtomicOutputFile.h"
#include "export/CsvExport.h"
#include "export/ExportSelection.h"
#include "export/ProgressLine.h"
#include "export/RecordingSource.h"
#include "export/SigrokExport.h"
#include "recording/RecordingFormat.h"

namespace kvx::cli {

namespace {

std::string defaultOutput(const std::string& input, ExportFormat format) {
    const std::string suffix = format == ExportFormat::csv ? ".csv" : ".sr";
    const std::size_t slash = input.rfind('/');
    const std::size_t dot = input.rfind('.');
    const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasSuffix ? input.substr(0, dot) : input) + suffix;
}

}  // namespace

int runExport(const ExportRequest& request) {
    RecordingSource source(request.input);
    const ExportSelection selection =
        selectExport(source.info(), request.fromSeconds, request.toSeconds, request.channels);
    AtomicOutputFile output(request.output.empty() ? defaultOutput(request.input, request.format) : request.output);
    const std::uint64_t blocks = selection.endBlock - selection.firstBlock;
    if (request.format == ExportFormat::csv) {
        ProgressLine progress(blocks);
        writeCsv(source, selection, output, &progress);
        progress.finish();
    } else {
        ProgressLine progress(blocks * selection.channels.size());
        output.releaseDescriptor();
        writeSigrokSession(source, selection, output.temporaryPath(), &progress);
        progress.finish();
    }
    output.commit();
    return 0;
}

}  // namespace kvx::cli
