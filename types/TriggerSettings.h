#pragma once

#include <cstdint>

namespace kvx {

// The trigger record the live display is aligned with; the fill thread takes a
// copy at the start of every fill. Start and default-view values below.
enum class TriggerEdge : std::int32_t { Falling = 0 /* "Lefutó" */, Rising = 1 /* "Felfutó" */ };

// What a live screen shows without a new edge: the newest data ("Automatikus"),
// the last triggered picture ("Normál"), or, after the first edge, that picture
// for good while the acquisition stops ("Egyszeri").
enum class TriggerMode : std::int32_t { Auto = 0, Normal = 1, Single = 2 };

struct TriggerSettings {
    bool enabled = true;
    std::int32_t source = 0;       // channel index 0..7
    TriggerEdge edge = TriggerEdge::Rising;
    double level = 0.0;            // volts at the channel input, without the x10 factor
    std::uint16_t rawLevel = 6400; // the level as a stored sample value (6400 = 0 V)
    std::int32_t markerY = 0;      // client y of the level marker
    TriggerMode mode = TriggerMode::Auto;
    std::uint32_t holdOffUs = 0;   // after a trigger, edges sooner than this are ignored

    friend bool operator==(const TriggerSettings&, const TriggerSettings&) = default;
};

}  // namespace kvx
