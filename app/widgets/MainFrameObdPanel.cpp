#include "app/widgets/MainFrameObdPanel.h"

#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/CommandRules.h"
#include "app/widgets/CMainFrame.h"
#include "obd/widgets/COBDCmdDlg.h"

namespace kvx {

MainFrameObdPanel::MainFrameObdPanel(CMainFrame& frame) : mRelay(mRequests, frame.events()) {
    mPanel = std::make_unique<COBDCmdDlg>(
        COBDCmdDlg::Parts{mModel, mRequests, mCodes, frame.prompts(), frame.events()}, &frame);
    mRelay.setPanelListener(mPanel.get());
    mModel.setListener(&mRelay);
}

MainFrameObdPanel::~MainFrameObdPanel() {
    mModel.setListener(nullptr);
    mRelay.setPanelListener(nullptr);
}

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
