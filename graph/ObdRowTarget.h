#pragma once

#include <cstdint>

#include "types/ObdRowRects.h"

namespace kvx {

// What the graph's view commands tell the eight OBD value rows: their
// rectangles after a layout change, the reset of the default view, and cursor
// A's x. The rows' owner implements it; the commands take it as a pointer that
// may be null (no rows attached, as in tests of the graph alone).
class ObdRowTarget {
public:
    virtual ~ObdRowTarget() = default;
    // New rectangles of row k after a layout change.
    virtual void setRowRects(int row, const ObdRowRects& rects) = 0;
    // Default view: rectangles, the default colour of the row, inactive, and the catalogue's range.
    virtual void resetRow(int row, const ObdRowRects& rects, std::uint32_t colour) = 0;
    // Cursor A's x, pixels right of plot.left, for the rows' value column.
    virtual void setCursorAX(int x) = 0;
};

}  // namespace kvx
