#pragma once

#include <cstdint>

#include "types/SampleBlock.h"
#include "types/TriggerSettings.h"

namespace kvx::trigger {

// The part of the sample ring a live fill sees: blocks of 7168 microseconds,
// indices modulo 16384, `write` the next block to be written, `oldest` the
// oldest held block, `channelCount` N (1, 2, 4 or 8).
struct RingView {
    const SampleBlock* ring = nullptr;
    std::uint32_t write = 0;
    std::uint32_t oldest = 0;
    std::uint32_t channelCount = 1;
};

// A block of the ring and a sample (per channel) within it.
struct RingPosition {
    std::uint32_t block = 0;
    std::uint32_t sample = 0;
    friend bool operator==(const RingPosition&, const RingPosition&) = default;
};

// The channel a search reads: a source the channel mode does not have (the
// mode changed since it was chosen) falls back to the first channel, rather
// than reading another channel's samples at its index.
std::uint32_t searchedChannel(const TriggerSettings& settings, std::uint32_t channelCount);

// Where the trigger search stops, walking back from 5 divisions plus the live
// lag minus the trigger time before the newest data: the sample before the
// edge, or where the budget of 10 divisions or the oldest block ends the walk
// (then `edge` is false). Callers make sure the ring holds the search's span.
struct TriggerFind {
    RingPosition point;
    bool edge = false;
};
TriggerFind searchTrigger(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                          std::int32_t triggerTimeUs);
// The point alone.
RingPosition findTriggerPoint(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                              std::int32_t triggerTimeUs);
// Whether the ring holds the span a search needs: 10 x T + 200000 microseconds.
bool holdsSearchSpan(const RingView& ring, std::uint32_t usPerDivision);

// Where a live screen starts so that `point` lies triggerTimeUs right of its centre.
RingPosition screenStartFor(const RingView& ring, RingPosition point, std::uint32_t usPerDivision,
                            std::int32_t triggerTimeUs);

// The whole search of a live fill at a time base below 500 ms/div with the
// trigger enabled: the oldest block when too little data is held, otherwise
// the start from the trigger point.
RingPosition liveTriggerStart(const RingView& ring, const TriggerSettings& settings, std::uint32_t usPerDivision,
                              std::int32_t triggerTimeUs);

}  // namespace kvx::trigger
