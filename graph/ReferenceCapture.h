#pragma once

#include <cstdint>
#include <optional>

#include "graph/ReferenceTrace.h"

namespace kvx {

class SampleStore;

// Channel `channel`'s samples of the store's ring over `spanUs` microseconds
// from the sample instant `beforeEndUs` before the end of the newest block held
// (cut to the data held and to ReferenceTrace::kMaxSamples); the trace's name,
// alignment and trigger time are left for the caller. Nothing when the store
// holds no sample there or the channel is not one of its mode's.
std::optional<ReferenceTrace> captureReference(const SampleStore& store, int channel, std::uint64_t beforeEndUs,
                                               std::uint64_t spanUs);

}  // namespace kvx
