#pragma once

#include "obd/DiagnosisReportSource.h"

namespace kvx {

class ObdRowSet;
class ObdSession;

// What the main window adds to a diagnosis report: the vehicle's diagnosis
// from its OBD session and the values its OBD rows show.
class MainFrameReportSource final : public DiagnosisReportSource {
public:
    MainFrameReportSource(ObdSession& session, ObdRowSet& rows) : mSession(session), mRows(rows) {}

    const VehicleDiagnosis* vehicleDiagnosis() const override;
    std::vector<ReportLiveValue> liveValues() const override;

private:
    ObdSession& mSession;
    ObdRowSet& mRows;
};

}  // namespace kvx
