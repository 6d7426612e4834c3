#pragma once

#include "app/AcquisitionController.h"
#include "obd/ObdLinkThread.h"
#include "obd/ObdSession.h"

namespace kvx {

// The connect and disconnect sequences' view of the OBD session's link thread.
// The session hears of the stop from the thread's own last event
// (obdLinkEnded), after the lines the thread read before it.
class ObdLinkThreadControl final : public ObdLinkControl {
public:
    explicit ObdLinkThreadControl(ObdSession& session) : mThread(session.linkThread()) {}
    void start() override { mThread.start(); }
    void stop(NotificationDispatcher* dispatcher) override { mThread.stop(dispatcher); }
    bool started() const override { return mThread.started(); }
    void setPollingEnabled(bool enabled) override { mThread.setPollingEnabled(enabled); }
    bool pollingEnabled() const override { return mThread.pollingEnabled(); }

private:
    ObdLinkThread& mThread;
};

}  // namespace kvx
