#pragma once

#include <string>

#include "export/ExportSelection.h"

namespace kvx::cli {

class OutputBuffer;
class ExportProgress;
class RecordingSource;

// The two ways of writing it. standard: for programs, comma separated with a
// decimal point and LF line ends, the OBD values with every digit of the
// decoded number. spreadsheet: for Excel or LibreOffice Calc in a Hungarian
// locale, semicolon separated with a decimal comma, a UTF-8 byte order mark
// (so the names' accents are read as UTF-8), CR LF line ends, and the OBD
// values with their catalogue's decimals.
enum class CsvDialect { standard, spreadsheet };

// Writes the selection as CSV: a header row ("time_s", the channels' names,
// then one column per active OBD value row), then one row per sample instant
// with the time in seconds and the values in volts (x10 applied). An OBD
// column holds the latest decoded answer of its row's PID, counting the
// answers of a block from the block's first sample on; empty before the first.
// With the selection's math channel, its column follows the channels'
// (mathValue of each sample row; empty where the value has none).
// Reads block by block, so memory does not grow with the file. Stops with a
// CliError when a stop is requested (Ctrl+C, the progress' cancel).
void writeCsv(RecordingSource& source, const ExportSelection& selection, OutputBuffer& out,
              ExportProgress* progress, CsvDialect dialect = CsvDialect::standard);

}  // namespace kvx::cli
