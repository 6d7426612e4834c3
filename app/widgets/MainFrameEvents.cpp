/*
 * Passes worker events on to the acquisition controller, the title and the graph pane. The title,
 * write-failure and single-shot handlers do nothing once the window is shut down, while a lost
 * connection still reaches the controller then. The handlers that can change what commands are
 * allowed end in refreshCommands.
 */
#include "app/widgets/MainFrameEvents.h"

#include <QTimer>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameOpening.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"

namespace kvx {

void MainFrameEvents::connectionLost(LinkPipe pipe) {
    mFrame.controller().onConnectionLost(pipe);
    refreshCommands();
}

void MainFrameEvents::deviceChanged() {
    CMainFrame& frame = mFrame;
    // The frame is the timer's context object, so the call is dropped if the frame is destroyed
    // during the wait. A shutdown may also fall into the wait, hence the check inside.
    QTimer::singleShot(CMainFrame::kDeviceChangeSettleMs, &frame, [&frame] {
        if (frame.isShutDown()) return;
        frame.controller().onDeviceChange();
        frame.updateCommandStates();
    });
    refreshCommands();
}

void MainFrameEvents::titleChanged() {
    if (mFrame.isShutDown()) return;
    SampleStore& store = mFrame.sampleStore();
    const std::string shown = store.isFileShown() ? store.openedFileName() : std::string();
    // An empty name means that no file is shown, and the time position then stays.
    if (!shown.empty()) mFrame.graphModel().view().timeTrack.setPosition(0);
    mFrame.refreshTitle(shown);
    mFrame.opening().fileShown(shown);
    mFrame.graphWnd()->requestRefill();
    mFrame.graphWnd()->requestRepaint();
}

void MainFrameEvents::recordWriteFailed(std::uint32_t cause) {
    if (mFrame.isShutDown()) return;
    mFrame.controller().onRecordWriteFailed(cause);
    refreshCommands();
}

void MainFrameEvents::singleShotCaught() {
    if (mFrame.isShutDown()) return;
    mFrame.controller().onSingleShotCaught();
    refreshCommands();
}

// After the shutdown the parts the command rules read go one by one: the items
// stay as they are.
void MainFrameEvents::refreshCommands() {
    if (!mFrame.isShutDown()) mFrame.updateCommandStates();
}

}  // namespace kvx
