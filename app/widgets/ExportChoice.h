#pragma once

#include "export/RecordingExport.h"

namespace kvx {

// Which part of the shown recording the window exports.
enum class ExportSpan { wholeFile, screen, betweenCursors };

// What the export dialog asks for.
struct ExportChoice {
    cli::ExportFormat format = cli::ExportFormat::csv;
    ExportSpan span = ExportSpan::wholeFile;
    cli::CsvDialect csvDialect = cli::CsvDialect::standard;  // CSV only
    bool math = false;  // the math channel's column after the channels'
};

}  // namespace kvx
