/*
 * Scales a physical value to the raw step of its PID, then clips and rounds it into one byte or a
 * word with the high byte first. encodeMode01Value() holds the only list of PIDs, and
 * canEncodeMode01Value() consults it by a trial run with the value 0.
 */
#include "simulator/PidEncoding.h"

#include <algorithm>
#include <cmath>

namespace kvx::sim {
namespace {

// Clipping comes before the cast, so a value out of range sticks at 0 or 255 instead of wrapping.
std::uint8_t byteOf(double raw) { return static_cast<std::uint8_t>(std::lround(std::clamp(raw, 0.0, 255.0))); }

std::size_t word(double raw, std::uint8_t* data) {
    const auto w = static_cast<std::uint16_t>(std::lround(std::clamp(raw, 0.0, 65535.0)));
    data[0] = static_cast<std::uint8_t>(w >> 8);
    data[1] = static_cast<std::uint8_t>(w);
    return 2;
}

std::size_t one(double raw, std::uint8_t* data) {
    data[0] = byteOf(raw);
    return 1;
}

}  // namespace

std::size_t encodeMode01Value(std::uint8_t pid, double v, std::uint8_t* data) {
    switch (pid) {
    case 0x03: data[1] = 0; return 1 + one(v, data);  // fuel system 1 status; no second system
    case 0x04: case 0x11: return one(v * 255.0 / 100.0, data);
    case 0x05: case 0x0F: return one(v + 40.0, data);
    case 0x06: case 0x07: case 0x08: case 0x09: return one(v / 0.78125 + 128.0, data);
    case 0x0A: return one(v / 3.0, data);
    case 0x0B: case 0x0D: case 0x1C: return one(v, data);
    // 850 rpm gives 3400, which is 0x0D48 and is stored as 0D 48.
    case 0x0C: return word(v * 4.0, data);
    case 0x0E: return one(v * 2.0 + 128.0, data);
    case 0x10: return word(v * 100.0, data);
    case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B:
        data[1] = 0xFF;  // not used for trim
        return 1 + one(v / 0.005, data);
    case 0x21: return word(v, data);
    case 0x22: return word(v / 0.079, data);
    case 0x23: return word(v / 10.0, data);
    default: return 0;
    }
}

bool canEncodeMode01Value(std::uint8_t pid) {
    std::uint8_t data[4]{};
    return encodeMode01Value(pid, 0.0, data) != 0;
}

}  // namespace kvx::sim
