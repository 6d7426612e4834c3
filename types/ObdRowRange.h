#pragma once

#include <cstdint>

namespace kvx {

// How an OBD value row chooses the ends it draws its answers between.
enum class ObdRangeMode : std::uint8_t {
    Catalogue,  // the catalogue's fixed ends of the row's value
    Automatic,  // the shown answers' minimum and maximum, widened to round numbers
    Custom,     // ends typed in the row's unit
};

// The range of one row as a fill is asked to draw it: the mode and, for the
// catalogue and typed modes, the ends (an automatic row starts from them).
struct ObdRowRange {
    ObdRangeMode mode = ObdRangeMode::Catalogue;
    double lower = 0.0;
    double upper = 10000.0;

    friend bool operator==(const ObdRowRange&, const ObdRowRange&) = default;
};

// The automatic ends for answers between `minimum` and `maximum`: a margin of
// a twentieth of the span on each side, then out to the nearest multiples of
// a 1, 2 or 5 step that divides the range in about ten; a constant value gets
// a band of a tenth of its size (at least 1) around it.
ObdRowRange automaticRange(double minimum, double maximum);

}  // namespace kvx
