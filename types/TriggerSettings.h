#pragma once

#include <cstdint>

namespace kvx {

// The trigger record the live display is aligned with; the fill thread takes a
// copy at the start of every fill. Start and default-view values below.
enum class TriggerEdge : std::int32_t { Falling = 0 /* "Lefutó" */, Rising = 1 /* "Felfutó" */ };

struct TriggerSettings {
    bool enabled = true;
    std::int32_t source = 0;       // channel index 0..7
    TriggerEdge edge = TriggerEdge::Rising;
    double level = 0.0;            // volts at the channel input, without the x10 factor
    std::uint16_t rawLevel = 6400; // the level as a stored sample value (6400 = 0 V)
    std::int32_t markerY = 0;      // client y of the level marker

    friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

}  // namespace kvx
