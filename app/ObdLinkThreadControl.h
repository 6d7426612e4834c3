#pragma once

#include "app/AcquisitionController.h"
#include "obd/ObdLinkThread.h"
#include "obd/ObdSession.h"

namespace kvx {

// The connect and disconnect sequences' view of the OBD session's link thread.
// Stopping it also tells the session, whose queued requests die with the link.
class ObdLinkThreadControl final : public ObdLinkControl {
public:
    explicit ObdLinkThreadControl(ObdSession& session) : mSession(session), mThread(session.linkThread()) {}
    void start() override { mThread.start(); }
    void stop(NotificationDispatcher* dispatcher) override {
        mThread.stop(dispatcher);
        mSession.onLinkStopped();
    }
    bool started() const override { return mThread.started(); }
    void setPollingEnabled(bool enabled) override { mThread.setPollingEnabled(enabled); }
    bool pollingEnabled() const override { return mThread.pollingEnabled(); }

private:
    ObdSession& mSession;
    ObdLinkThread& mThread;
};

}  // namespace kvx
