#pragma once

class QPainter;

namespace kvx {

// How the OBD value rows take part in the graph's drawing: their static part
// goes into the background layer, their values into every frame, for the rows
// k < obdRowCount. The rows' owner implements it; the graph draws without rows
// while none is attached.
class ObdRowPainter {
public:
    virtual ~ObdRowPainter() = default;
    virtual void drawRowBackground(QPainter& painter, int row) = 0;
    virtual void drawRowValues(QPainter& painter, int row) = 0;
    // Whether the row's panel is active: cursor A's and B's time lines go on through its graph.
    virtual bool rowActive(int /*row*/) const { return false; }
};

}  // namespace kvx
