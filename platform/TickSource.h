#pragma once

#include <cstdint>

namespace kvx {

// Where a worker reads the 32-bit millisecond tick (tickCount()). Tests hand a
// fake one over, so a time-out of seconds is checked without waiting for it.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual std::uint32_t now() = 0;
};

// The process-wide source over tickCount().
TickSource& systemTickSource();

}  // namespace kvx
