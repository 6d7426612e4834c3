#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx::sim {

// The data bytes a Mode 01 PID carries for `value` in its first quantity's
// unit (1/min for 0C, °C for 05, ...): the inverse of the SAE J1979 formula,
// rounded to the nearest step and clipped to the bytes' range. The other bytes
// of a PID with two quantities are as a sensor without that quantity sends
// them (an O2 sensor's trim byte FF). Returns the byte count written to
// `data` (at most 4), 0 for a PID without such an encoding here.
std::size_t encodeMode01Value(std::uint8_t pid, double value, std::uint8_t* data);

// Whether encodeMode01Value knows `pid`.
bool canEncodeMode01Value(std::uint8_t pid);

}  // namespace kvx::sim
