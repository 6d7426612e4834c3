#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "obd/VehicleDiagnosis.h"

namespace kvx::readiness {

// The monitor bits of a Mode 01 PID 01 or PID 41 answer (data bytes A..D).
// Bit k < 3: byte B's bit k (misfire, fuel system, components), bit 8 + k:
// byte C's bit k. `supported` is "supported" for PID 01 and "enabled this
// drive cycle" for PID 41; `incomplete` is byte B's bits 4..6 and byte D.
struct MonitorBits {
    std::uint16_t supported = 0;
    std::uint16_t incomplete = 0;
    friend bool operator==(const MonitorBits&, const MonitorBits&) = default;
};

MonitorBits monitorBits(const std::array<std::uint8_t, 4>& data);
// Byte B's bit 3: the engine is a compression-ignition (diesel) one.
constexpr bool compressionIgnition(const std::array<std::uint8_t, 4>& data) { return (data[1] & 0x08u) != 0; }
// Byte A: bit 7 the MIL, bits 0..6 the number of stored codes.
constexpr bool milOn(const std::array<std::uint8_t, 4>& data) { return (data[0] & 0x80u) != 0; }
constexpr std::uint8_t codeCount(const std::array<std::uint8_t, 4>& data) {
    return static_cast<std::uint8_t>(data[0] & 0x7Fu);
}

// The readiness table of an engine of the given kind: every engine's three
// monitors, then the eleven of a spark engine's or the nine of a compression
// engine's. A monitor is unsupported without its bit in `sinceClear`,
// incomplete with its incomplete bit, complete otherwise; `thisCycle`, where
// given, the same for the drive cycle (not enabled counts as unsupported).
void decodeRows(bool compression, MonitorBits sinceClear, std::optional<MonitorBits> thisCycle,
                BoundedList<ReadinessRow, VehicleDiagnosis::kMaxReadinessRows>& rows);

}  // namespace kvx::readiness
