#pragma once

#include <cstdint>

namespace kvx {

// The trigger record the live display is aligned with; the fill thread takes a
// copy at the start of every fill. Start and default-view values below.
struct TriggerSettings {
    std::uint8_t enabled = 1;
    std::int32_t source = 0;       // channel index 0..7
    std::int32_t edge = 1;         // 1 = rising ("Felfutó"), 0 = falling ("Lefutó")
    double level = 0.0;            // volts at the channel input, without the x10 factor
    std::uint16_t rawLevel = 6400; // the level as a stored sample value (6400 = 0 V)
    std::int32_t markerY = 0;      // client y of the level marker

    friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

}  // namespace kvx
