#pragma once

#include <optional>
#include <string>

#include "export/CsvExport.h"
#include "types/MathChannel.h"

namespace kvx::cli {

class ExportProgress;
class RecordingSource;

enum class ExportFormat { csv, sigrok };

// One export: what `kvx4100-cli export` is asked for, and what the window's
// export dialog asks for.
struct ExportRequest {
    std::string input;
    ExportFormat format = ExportFormat::csv;
    std::string output;  // the tool fills in the input's name with ".csv" or ".sr" when empty
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
    std::optional<std::string> channels;  // "1,3,...": 1-based; all when empty
    CsvDialect csvDialect = CsvDialect::standard;  // spreadsheet: for Excel in a Hungarian locale
    // A column of the math channel after the channels', when it is on and the
    // file holds its sources (mathExportable); left out otherwise.
    std::optional<MathChannel> math;
};

// `input` with ".csv" or ".sr" in place of its suffix: the output the tool
// writes without -o, and the name the window's save dialog offers.
std::string exportPathFor(const std::string& input, ExportFormat format);

// Checks the request against `source` before it creates the output, writes
// `request.output` under a temporary name beside it and renames it when
// complete. A refusal, a failure or a stop (Ctrl+C, the progress' cancel)
// throws a CliError and leaves no output. The one export of the tool and the window.
void exportRecording(RecordingSource& source, const ExportRequest& request, ExportProgress& progress);

}  // namespace kvx::cli
