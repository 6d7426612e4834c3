#pragma once

#include <cstdint>

namespace kvx {

// Milliseconds since an arbitrary start, in 32 bits: it wraps after ~49.7 days.
// The OBD link measures its reply time-out with it (through a TickSource).
std::uint32_t tickCount();

// Milliseconds from `earlier` to `later`, correct across one wrap of the tick.
constexpr std::uint32_t tickElapsed(std::uint32_t later, std::uint32_t earlier) { return later - earlier; }

}  // namespace kvx
