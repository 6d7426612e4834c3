#pragma once

#include <cstdint>
#include <optional>

#include "graph/ReferenceTrace.h"

namespace kvx {

class SampleStore;

namespace reference {

// A block of the store's ring and a sample (per channel) within it.
struct RingStart {
    std::uint32_t block = 0;
    std::uint32_t sample = 0;
};

// Where the last live fill's screen started (the picture kept after STOP too).
std::optional<RingStart> liveScreenStart(const SampleStore& store);
// Where the fill starts the screen whose centre is at `position` (the time
// track's microseconds), as it finds it in the window of data the ring holds.
std::optional<RingStart> screenStartAt(const SampleStore& store, std::uint64_t position, std::uint32_t usPerDivision);

// Channel `channel`'s samples from `start` over `spanUs` microseconds (cut
// to the data held and to ReferenceTrace::kMaxSamples); the name, alignment
// and trigger time are left for the caller. Nothing when the channel is not
// one of the store's mode.
std::optional<ReferenceTrace> capture(const SampleStore& store, int channel, RingStart start, std::uint64_t spanUs);

}  // namespace reference
}  // namespace kvx
