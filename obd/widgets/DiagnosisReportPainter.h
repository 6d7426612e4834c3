#pragma once

#include <string>

class QPagedPaintDevice;

namespace kvx {

struct DiagnosisReport;
struct PrintTarget;

// Draws a diagnosis report on the current page of `device` (a PDF writer or a
// printer), one page whatever its length: a report taller than the page is
// drawn smaller, and a text wider than its column ends in an ellipsis. False
// when the device could not be painted on (a file that cannot be written).
bool paintDiagnosisReport(QPagedPaintDevice& device, const DiagnosisReport& report);

// The report as a one-page A4 PDF at `path` (UTF-8); false when the file could
// not be written.
bool writeDiagnosisReportPdf(const DiagnosisReport& report, const std::string& path);

// The report where the print dialog sent it: a PDF file or a printer.
bool printDiagnosisReport(const DiagnosisReport& report, const PrintTarget& target);

}  // namespace kvx
