#include "obd/widgets/DiagnosisReportActions.h"

#include <QDateTime>

#include "obd/DiagnosisReportBuilder.h"
#include "obd/DiagnosisReportSource.h"
#include "obd/widgets/DiagnosisReportPainter.h"
#include "platform/Prompts.h"

namespace kvx {

DiagnosisReportActions::DiagnosisReportActions(Prompts& prompts, const TroubleCodeList& codes)
    : mPrompts(prompts), mCodes(codes) {}

void DiagnosisReportActions::keepReading(TroubleCodeKind kind) { mReadings.keep(kind, mCodes); }

DiagnosisReport DiagnosisReportActions::report() const {
    DiagnosisReportInput input;
    input.when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss")).toStdString();
    input.codes = &mReadings;
    if (mSource) {
        input.vehicle = mSource->vehicleDiagnosis();
        input.liveValues = mSource->liveValues();
    }
    return buildDiagnosisReport(input);
}

void DiagnosisReportActions::print() {
    const DiagnosisReport content = report();
    const std::optional<PrintTarget> target = mPrompts.choosePrintTarget(content.title);
    if (!target) return;
    if (!printDiagnosisReport(content, *target)) mPrompts.message(kPrintFailed, MessageIcon::Error);
}

void DiagnosisReportActions::savePdf() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = kSaveTitle;
    request.defaultSuffix = "pdf";
    request.filter = kPdfFilter;
    const std::optional<std::string> path = mPrompts.chooseFile(request);
    if (!path || path->empty()) return;
    if (!writeDiagnosisReportPdf(report(), *path)) mPrompts.message(kSaveFailed, MessageIcon::Error);
}

}  // namespace kvx
