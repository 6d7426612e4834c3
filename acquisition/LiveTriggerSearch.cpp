/*
 * Chooses the ring position where a live fill starts drawing. Each call searches the copied ring
 * for an edge, hands the result to the mode state and turns the picture decided on into a start.
 * Other threads reach it only through atomic flags.
 */
#include "acquisition/LiveTriggerSearch.h"

#include "acquisition/Fill.h"
#include "acquisition/SampleStore.h"
#include "acquisition/TriggerSearch.h"

namespace kvx {

std::optional<FillStart> LiveTriggerSearch::liveStart(const FillParams& params) {
    // The exchange consumes the request, so several rearm() calls before one fill count once, and
    // the mode state is changed only on this thread.
    if (mRearm.exchange(false, std::memory_order_acq_rel)) {
        mModes.rearm();
        mCaught.store(false, std::memory_order_release);
    }
    if (!params.trigger.enabled || params.ring == nullptr || params.usPerDivision >= kTriggerMaxUsPerDivision) {
        mWaiting.store(false, std::memory_order_release);
        return std::nullopt;
    }
    const trigger::RingView ring{params.ring, params.writeIndex, params.oldestIndex, params.channelCount};
    const std::uint32_t t = params.usPerDivision;
    std::optional<trigger::TriggerFind> found;
    if (trigger::holdsSearchSpan(ring, t)) found = trigger::searchTrigger(ring, params.trigger, t, params.triggerTimeUs);
    std::optional<trigger::RingPosition> edge;
    if (found && found->edge) edge = found->point;

    const trigger::TriggerDecision decision = mModes.next(ring, params.trigger.mode, params.trigger.holdOffUs, edge);
    mWaiting.store(decision.waiting, std::memory_order_release);
    if (decision.caught) mCaught.store(true, std::memory_order_release);
    switch (decision.picture) {
        case trigger::TriggerPicture::Edge:
            return trigger::screenStartFor(ring, decision.point, t, params.triggerTimeUs);
        case trigger::TriggerPicture::Free:
            // With no search result there is no point to align, so the fill starts at the oldest
            // block, masked to a ring slot.
            if (!found) return FillStart{ring.oldest & kRingMask, 0};
            return trigger::screenStartFor(ring, found->point, t, params.triggerTimeUs);
        case trigger::TriggerPicture::None: break;
    }
    // The end of the data: the fill finds nothing to draw.
    return FillStart{ring.write & kRingMask, 0};
}

}  // namespace kvx
