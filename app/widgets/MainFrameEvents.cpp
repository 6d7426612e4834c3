#include "app/widgets/MainFrameEvents.h"

#include <QTimer>

#include "app/AcquisitionController.h"
#include "app/widgets/CMainFrame.h"

namespace kvx {

void MainFrameEvents::connectionLost(LinkPipe pipe) {
    mFrame.controller().onConnectionLost(pipe);
    refreshCommands();
}

void MainFrameEvents::deviceChanged() {
    CMainFrame& frame = mFrame;
    QTimer::singleShot(CMainFrame::kDeviceChangeSettleMs, &frame, [&frame] {
        if (frame.isShutDown()) return;
        frame.controller().onDeviceChange();
        frame.updateCommandStates();
    });
    refreshCommands();
}

// After the shutdown the parts the command rules read go one by one: the items
// stay as they are.
void MainFrameEvents::refreshCommands() {
    if (!mFrame.isShutDown()) mFrame.updateCommandStates();
}

}  // namespace kvx
