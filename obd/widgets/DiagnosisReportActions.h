#pragma once

#include "dtc/CodeReadings.h"
#include "dtc/TroubleCodeKind.h"
#include "obd/DiagnosisReport.h"

namespace kvx {

class DiagnosisReportSource;
class Prompts;
class TroubleCodeList;

// The diagnosis report of the control panel: the code list's "Nyomtat"
// (through the print dialog, to a printer or a PDF file) and the panel's
// "Jelentés mentése..." (a PDF file through the save dialog). It keeps the
// last answered reading of each kind of codes, so the report lists them all.
class DiagnosisReportActions {
public:
    static constexpr const char* kSaveTitle = "Jelentés mentése";
    static constexpr const char* kPdfFilter = "PDF dokumentum (*.pdf) |*.pdf||";
    static constexpr const char* kSaveFailed = "A jelentést nem sikerült menteni.";
    static constexpr const char* kPrintFailed = "A jelentést nem sikerült kinyomtatni.";

    DiagnosisReportActions(Prompts& prompts, const TroubleCodeList& codes);

    // Where the vehicle's diagnosis and the live values come from; none: "–".
    void setSource(const DiagnosisReportSource* source) { mSource = source; }

    // The list's reading of `kind` as it stands (kept when it was answered).
    void keepReading(TroubleCodeKind kind);

    // The report as of now.
    DiagnosisReport report() const;

    void print();
    void savePdf();

private:
    Prompts& mPrompts;
    const TroubleCodeList& mCodes;
    const DiagnosisReportSource* mSource = nullptr;
    CodeReadings mReadings;
};

}  // namespace kvx
