#include "acquisition/TriggerModeState.h"

#include "device/LoggerContract.h"

namespace kvx::trigger {

namespace {
constexpr std::uint32_t kMask = 0x3FFF;

// Microseconds from the start of the oldest held block to a position.
std::int64_t timeOf(const RingView& ring, RingPosition p) {
    const std::uint32_t blocks = (p.block - ring.oldest) & kMask;
    return std::int64_t{blocks} * logger::kPacketDurationUs + std::int64_t{p.sample} * 2 * ring.channelCount;
}
}  // namespace

void TriggerModeState::rearm() {
    mLast.reset();
    mFrozen = false;
}

bool TriggerModeState::holds(const RingView& ring, RingPosition p) const {
    return ((p.block - ring.oldest) & kMask) < ((ring.write - ring.oldest) & kMask);
}

TriggerDecision TriggerModeState::next(const RingView& ring, TriggerMode mode, std::uint32_t holdOffUs,
                                       std::optional<RingPosition> edge) {
    if (mode != mMode) {
        mMode = mode;
        rearm();
    }
    if (mLast && !holds(ring, *mLast)) mLast.reset();
    const bool waitsForEdges = mode != TriggerMode::Auto;
    if (mFrozen) {
        if (mLast) return TriggerDecision{TriggerPicture::Edge, *mLast, false, false};
        return TriggerDecision{TriggerPicture::None, {}, false, false};
    }

    if (edge) {
        // An edge older than the last one (the time base or trigger time
        // changed what the screen spans) is a new one as well.
        const std::int64_t since = mLast ? timeOf(ring, *edge) - timeOf(ring, *mLast) : -1;
        const bool heldOff = since == 0 || (since > 0 && since < std::int64_t{holdOffUs});
        if (!heldOff) {
            mLast = edge;
            mFrozen = mode == TriggerMode::Single;
            return TriggerDecision{TriggerPicture::Edge, *edge, false, mFrozen};
        }
        return TriggerDecision{TriggerPicture::Edge, *mLast, waitsForEdges, false};
    }
    if (!waitsForEdges) return TriggerDecision{TriggerPicture::Free, {}, false, false};
    if (mLast) return TriggerDecision{TriggerPicture::Edge, *mLast, true, false};
    return TriggerDecision{TriggerPicture::None, {}, true, false};
}

}  // namespace kvx::trigger
