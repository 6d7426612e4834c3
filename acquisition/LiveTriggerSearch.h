#pragma once

#include <atomic>
#include <optional>

#include "acquisition/FillParams.h"
#include "acquisition/TriggerModeState.h"

namespace kvx {

// The trigger search of live fills over the trigger record the fill request
// copied: nothing when the trigger is disabled (the time rule decides), else
// the start that puts the edge the trigger mode shows at the trigger time
// marker (TriggerModeState), or the end of the data for an empty screen.
// liveStart runs on the fill thread; the flags are read on any thread.
class LiveTriggerSearch final : public FillTriggerSearch {
public:
    std::optional<FillStart> liveStart(const FillParams& params) override;

    // The next live fill starts afresh: no last edge, a single shot armed.
    void rearm() { mRearm.store(true, std::memory_order_release); }
    // The last live fill showed no new edge in "Normál" or "Egyszeri".
    bool waiting() const { return mWaiting.load(std::memory_order_acquire); }
    // True once after the live fill whose edge ended a single shot.
    bool takeSingleShotCaught() { return mCaught.exchange(false, std::memory_order_acq_rel); }

private:
    trigger::TriggerModeState mModes;  // fill thread only
    std::atomic<bool> mRearm{false};
    std::atomic<bool> mWaiting{false};
    std::atomic<bool> mCaught{false};
};

}  // namespace kvx
