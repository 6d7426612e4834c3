#pragma once

#include <cstdint>

namespace kvx {

// Hears what ObdDiagnosisReader reads, on the user-interface thread.
class DiagnosisListener {
public:
    virtual ~DiagnosisListener() = default;
    // The diagnosis (identity, readiness, MIL, freeze frame) changed.
    virtual void diagnosisChanged() = 0;
    // The freeze frame's mask of PIDs base + 1 .. base + 32 came (bit 32 - n
    // for PID base + n, as in Mode 01), while a frame is stored: the values
    // to ask for, and (bit 0) whether the next mask is worth asking.
    virtual void freezeFramePids(std::uint8_t base, std::uint32_t mask) = 0;
};

}  // namespace kvx
