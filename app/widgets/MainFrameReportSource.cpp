#include "app/widgets/MainFrameReportSource.h"

#include "obd/DiagnosisReportBuilder.h"
#include "obd/ObdSession.h"

namespace kvx {

// What the session has read so far; the report shows "–" for what is still empty.
const VehicleDiagnosis* MainFrameReportSource::vehicleDiagnosis() const { return &mSession.diagnosis(); }

std::vector<ReportLiveValue> MainFrameReportSource::liveValues() const { return shownLiveValues(mRows); }

}  // namespace kvx
