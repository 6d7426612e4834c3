#pragma once

#include "types/Rect.h"

namespace kvx {

// The four rectangles of one OBD row: the whole row, its part under the channel
// column, its part under the plot frame, and that part inset for the step graph.
struct ObdRowRects {
    Rect row;
    Rect label;
    Rect graph;
    Rect inner;
    friend constexpr bool operator==(const ObdRowRects&, const ObdRowRects&) = default;
};

}  // namespace kvx
