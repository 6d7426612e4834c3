#pragma once

#include <QLine>
#include <QPen>

#include <vector>

class QImage;
class QPainter;

namespace kvx {

class CGraphLayout;
class ObdRowPainter;

// The static layer of the graph: black ground, the frames of the channel column
// and the plot, the label and scale boxes with their chevrons, the time-base box
// with its arrows, the OBD rows' static part and the grid. It is drawn only when
// the geometry changes; every frame starts as a copy of it.
class BackgroundLayer {
public:
    BackgroundLayer();

    // Draws the whole layer into `target` (the client size) for `layout`.
    // `rows` may be null (no OBD rows attached).
    void draw(QImage& target, const CGraphLayout& layout, ObdRowPainter* rows);

    // The grid's line segments of the last draw, as handed to the painter in one call.
    const std::vector<QLine>& gridLines() const { return mGrid; }

private:
    void drawBoxes(QPainter& painter, const CGraphLayout& layout);
    void drawTimeBaseBox(QPainter& painter, const CGraphLayout& layout);
    void buildGrid(const CGraphLayout& layout);

    QPen mFramePen;  // 3 pixels, frames, boxes, chevrons, arrows
    QPen mGridPen;   // 1 pixel
    std::vector<QLine> mGrid;
};

}  // namespace kvx
