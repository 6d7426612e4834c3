// The main window's handlers of the OBD link thread's events.
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameEvents.h"
#include "obd/ObdSession.h"

namespace kvx {

// Posted: what the link thread read before the window closed is not shown any more.
void MainFrameEvents::obdRawText(std::string_view text) {
    if (!mFrame.isShutDown()) mFrame.obdSession().onRawText(text);
}

void MainFrameEvents::obdPrompt() {
    if (!mFrame.isShutDown()) mFrame.obdSession().onPrompt();
}

void MainFrameEvents::obdLine(std::string_view line, bool echo) {
    if (!mFrame.isShutDown()) mFrame.obdSession().onLine(line, echo);
}

void MainFrameEvents::obdLinkEnded() {
    if (mFrame.isShutDown()) return;
    mFrame.obdSession().onLinkStopped();
    refreshCommands();
}

// A time-out still queued when the window closes shows no box any more.
void MainFrameEvents::obdTimeout() {
    if (mFrame.isShutDown()) return;
    mFrame.obdSession().onTimeout();
    refreshCommands();
}

}  // namespace kvx
