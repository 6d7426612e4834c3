#pragma once

#include <optional>

#include "acquisition/FillParams.h"

namespace kvx {

// The trigger search of live fills over the trigger record the fill request
// copied: nothing when the trigger is disabled (the time rule decides), else
// the start that puts the edge at the trigger time marker.
class LiveTriggerSearch final : public FillTriggerSearch {
public:
    std::optional<FillStart> liveStart(const FillParams& params) override;
};

}  // namespace kvx
