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
};

}  // namespace kvx
