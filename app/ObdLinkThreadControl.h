#pragma once

#include "app/AcquisitionController.h"
#include "obd/ObdLinkThread.h"
#include "obd/ObdSession.h"

namespace kvx {

// The connect and disconnect sequences' view of the OBD session's link thread.
// The session hears of the stop from the thread's own last event
// (obdLinkEnded), after the lines the thread read before it. While the link
// talks to a standalone adapter instead of the logger's OBD pipe, the
// logger's sequences leave it alone: it is not theirs.
class ObdLinkThreadControl final : public ObdLinkControl {
public:
    explicit ObdLinkThreadControl(ObdSession& session) : mSession(session), mThread(session.linkThread()) {}
    void start() override {
        if (loggers()) mThread.start();
    }
    void stop(NotificationDispatcher* dispatcher) override {
        if (loggers()) mThread.stop(dispatcher);
    }
    bool started() const override { return loggers() && mThread.started(); }
    void setPollingEnabled(bool enabled) override {
        if (loggers()) mThread.setPollingEnabled(enabled);
    }
    bool pollingEnabled() const override { return mThread.pollingEnabled(); }

private:
    bool loggers() const { return mSession.usesLoggerPipe(); }

    ObdSession& mSession;
    ObdLinkThread& mThread;
};

}  // namespace kvx
