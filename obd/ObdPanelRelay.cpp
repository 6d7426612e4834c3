/*
 * Passes the model's notifications to the panel, if one is set, after the link work that two of
 * them need.
 */
#include "obd/ObdPanelRelay.h"

#include <array>

#include "obd/ObdPanelListener.h"
#include "obd/ObdPanelRequests.h"
#include "platform/WorkerEvents.h"

namespace kvx {

void ObdPanelRelay::statusChanged() {
    if (mPanel) mPanel->statusChanged();
}

void ObdPanelRelay::controlsChanged() {
    if (mPanel) mPanel->controlsChanged();
}

void ObdPanelRelay::dataBlockCleared() {
    (void)mRequests.writeSelection(ObdPanelRequests::Pids{});
    // PID 0 in a pair is what ObdRowSet::applyDataBlock takes as a row to clear.
    const std::array<ObdPidItem, kObdDataBlockPairs> empty{};
    mEvents.obdDataBlock(ObdDataBlock(empty));
    if (mPanel) mPanel->dataBlockCleared();
}

void ObdPanelRelay::morePidsWanted() {
    mRequests.askMorePids();
    if (mPanel) mPanel->morePidsWanted();
}

}  // namespace kvx
