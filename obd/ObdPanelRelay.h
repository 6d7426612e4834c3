#pragma once

#include "obd/ObdInterfaceListener.h"

namespace kvx {

class ObdPanelListener;
class ObdPanelRequests;
class WorkerEvents;

// The interface model's listener while the OBD session is not there: it acts
// on what needs the link (a cleared data block is written as eight zero PIDs
// and sent to the main window; more PIDs are asked for) and passes every
// notification on to the control panel.
class ObdPanelRelay final : public ObdInterfaceListener {
public:
    ObdPanelRelay(ObdPanelRequests& requests, WorkerEvents& events) : mRequests(requests), mEvents(events) {}

    // Null: nobody listens.
    void setPanelListener(ObdPanelListener* panel) { mPanel = panel; }

    void statusChanged() override;
    void controlsChanged() override;
    void dataBlockCleared() override;
    void morePidsWanted() override;

private:
    ObdPanelRequests& mRequests;
    WorkerEvents& mEvents;
    ObdPanelListener* mPanel = nullptr;
};

}  // namespace kvx
