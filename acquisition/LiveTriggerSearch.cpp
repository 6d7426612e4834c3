#include "acquisition/LiveTriggerSearch.h"

#include "acquisition/Fill.h"
#include "acquisition/TriggerSearch.h"

namespace kvx {

std::optional<FillStart> LiveTriggerSearch::liveStart(const FillParams& params) {
    if (!params.trigger.enabled || params.ring == nullptr) return std::nullopt;
    if (params.usPerDivision >= kTriggerMaxUsPerDivision) return std::nullopt;
    const trigger::RingView ring{params.ring, params.writeIndex, params.oldestIndex, params.channelCount};
    return trigger::liveTriggerStart(ring, params.trigger, params.usPerDivision, params.triggerTimeUs);
}

}  // namespace kvx
