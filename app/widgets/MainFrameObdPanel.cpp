#include "app/widgets/MainFrameObdPanel.h"

#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/CommandRules.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameObdRows.h"
#include "app/widgets/MainFrameReportSource.h"
#include "obd/ObdSession.h"
#include "obd/widgets/COBDCmdDlg.h"

namespace kvx {

MainFrameObdPanel::MainFrameObdPanel(CMainFrame& frame)
    : mSession(frame.obdSession()),
      mReportSource(std::make_unique<MainFrameReportSource>(mSession, frame.obdRows().rows())) {
    mPanel = std::make_unique<COBDCmdDlg>(
        COBDCmdDlg::Parts{mSession.model(), mSession.controller(), mSession.troubleCodes(), frame.prompts(),
                          frame.events(), &mSession.diagnosis()},
        &frame);
    mSession.setPanelListener(mPanel.get());
    mPanel->setReportSource(mReportSource.get());
}

// The session outlives the panel: it must not call the panel any more.
MainFrameObdPanel::~MainFrameObdPanel() { mSession.setPanelListener(nullptr); }

void MainFrameObdPanel::open() { mPanel->exec(); }

void CMainFrame::installObdPanelCommand() {
    mObdPanel = std::make_unique<MainFrameObdPanel>(*this);
    setCommandHandler(
        cmd::kObdInterface, [this] { mObdPanel->open(); },
        [this] {
            const CommandContext context = mController->context();
            return CommandState{commandRule(cmd::kObdInterface, context).enabled, std::nullopt};
        });
}

}  // namespace kvx
