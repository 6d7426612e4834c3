/*
 * Gives the graph pane's mouse and key input a way to the logger. The object registers itself as
 * the input handler's host when built and withdraws when destroyed. Range and divider requests
 * need a connected logger; start and stop go through the window's commands. The trigger dialog
 * command is installed here too.
 */
#include "app/widgets/MainFrameGraphInput.h"

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "device/CommandProtocol.h"
#include "graph/GraphModel.h"
#include "graph/TriggerMarkers.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CTriggerPropDlg.h"

namespace kvx {

MainFrameGraphInput::MainFrameGraphInput(CMainFrame& frame) : mFrame(frame) {
    GraphInputHandler& input = mFrame.graphWnd()->input();
    input.setLoggerHost(this);
    input.setPrompts(&mFrame.prompts());
}

MainFrameGraphInput::~MainFrameGraphInput() {
    // The pane may already be gone. If not, its handler must not keep a pointer to this object.
    if (CGraphWnd* graph = mFrame.graphWnd()) graph->input().setLoggerHost(nullptr);
}

bool MainFrameGraphInput::setChannelRange(int channelNumber, int rangeCode) {
    if (!mFrame.controller().context().connected) return false;
    return mFrame.commandProtocol().setChannelRange(channelNumber, rangeCode);
}

// Null without a connection, so the caller has to check.
ChannelDividerSource* MainFrameGraphInput::dividerSource() {
    if (!mFrame.controller().context().connected) return nullptr;
    return &mFrame.commandProtocol();
}

void MainFrameGraphInput::toggleAcquisition() {
    mFrame.executeCommand(mFrame.controller().running() ? cmd::kStop : cmd::kStart);
}

void CMainFrame::installGraphInput() {
    mGraphInput = std::make_unique<MainFrameGraphInput>(*this);
    setCommandHandler(
        cmd::kTrigger,
        [this] {
            GraphViewState& view = mGraphModel->view();
            CTriggerPropDlg dialog(trigger::dialogSettings(view, mGraph->layout()), mStore->channelCount(),
                                   view.channels, this);
            // A cancelled dialog leaves the trigger as it was; the repaint follows either way.
            if (dialog.exec() == QDialog::Accepted) trigger::setTrigger(view, mGraph->layout(), dialog.settings());
            mGraph->requestRepaint();
        },
        commandRuleOf(cmd::kTrigger));
}

}  // namespace kvx
