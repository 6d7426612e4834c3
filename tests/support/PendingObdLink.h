#pragma once

#include <atomic>

#include "app/AcquisitionController.h"

namespace kvx::test {

// An OBD link without a thread, for the device sequences under test: only the
// started state and the polling-enabled flag, so connect and disconnect run
// their OBD steps in the right places.
class PendingObdLink final : public ObdLinkControl {
public:
    void start() override {
        mStarted = true;
        mPolling.store(true);
    }
    void stop(NotificationDispatcher*) override { mStarted = false; }
    bool started() const override { return mStarted; }
    void setPollingEnabled(bool enabled) override { mPolling.store(enabled); }
    bool pollingEnabled() const override { return mPolling.load(); }

private:
    bool mStarted = false;
    std::atomic<bool> mPolling{true};
};

}  // namespace kvx::test
