#pragma once

#include "app/AcquisitionController.h"
#include "obd/ObdLinkThread.h"

namespace kvx {

// The connect and disconnect sequences' view of the OBD session's link thread.
class ObdLinkThreadControl final : public ObdLinkControl {
public:
    explicit ObdLinkThreadControl(ObdLinkThread& thread) : mThread(thread) {}
    void start() override { mThread.start(); }
    void stop(NotificationDispatcher* dispatcher) override { mThread.stop(dispatcher); }
    bool started() const override { return mThread.started(); }
    void setPollingEnabled(bool enabled) override { mThread.setPollingEnabled(enabled); }
    bool pollingEnabled() const override { return mThread.pollingEnabled(); }

private:
    ObdLinkThread& mThread;
};

}  // namespace kvx
