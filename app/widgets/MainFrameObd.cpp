// The main window's handlers of the OBD link thread's events.
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameEvents.h"
#include "obd/ObdSession.h"

namespace kvx {

void MainFrameEvents::obdRawText(std::string_view text) { mFrame.obdSession().onRawText(text); }

void MainFrameEvents::obdPrompt() { mFrame.obdSession().onPrompt(); }

void MainFrameEvents::obdLine(std::string_view line) { mFrame.obdSession().onLine(line); }

// A time-out still queued when the window closes shows no box any more.
void MainFrameEvents::obdTimeout() {
    if (mFrame.isShutDown()) return;
    mFrame.obdSession().onTimeout();
    refreshCommands();
}

}  // namespace kvx
