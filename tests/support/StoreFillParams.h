#pragma once

#include <cstdint>

#include "acquisition/FillParams.h"
#include "acquisition/SampleStore.h"
#include "types/FillPoints.h"

namespace kvx::test {

// What a fill of the blocks `store` holds reads from it, as the fill thread
// takes it, with the points written into `points`; the caller adds the time
// base, position, columns and scale (and the OBD rows where it has them).
inline FillParams storeFillParams(SampleStore& store, FillPointArrays* points) {
    FillParams p;
    p.ring = store.ringData();
    p.index = store.blockIndex();
    p.answerPositions = store.fillAnswerPositions();
    p.writeIndex = store.writeIndex();
    p.oldestIndex = store.oldestIndex();
    p.windowStart = store.windowStart();
    p.points = points;
    p.channelCount = static_cast<std::uint32_t>(store.channelCount());
    return p;
}

}  // namespace kvx::test
