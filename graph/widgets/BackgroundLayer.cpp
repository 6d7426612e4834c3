/*
 * Paints the graph's unchanging parts into an image, from the ground up: black fill, boxes, OBD
 * rows, time-base box and last the grid. The positions come from the layout, which must already be
 * computed for the target's size. The grid's segments are collected in a member vector first and
 * then drawn together, and they stay there until the next draw.
 */
#include "graph/widgets/BackgroundLayer.h"

#include <QImage>
#include <QPainter>
#include <QPoint>

#include <array>

#include "device/LoggerContract.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphColours.h"
#include "graph/widgets/ObdRowPainter.h"
#include "graph/widgets/PaintHelpers.h"

namespace kvx {

namespace {

// Horizontal grid: 8 divisions with 5 ticks each; vertical: 10 with 5 each.
constexpr int kRows = 8;
constexpr int kRowTicks = 40;
constexpr int kColumns = 10;
constexpr int kColumnTicks = 50;
// Row lines, three marks per row tick, column lines and three marks per column tick: 9 + 3 * 41 +
// 11 + 3 * 51 = 296. The extra one in each term is the closing line at the far edge. A change to
// the loops in buildGrid belongs here too.
constexpr std::size_t kGridSegments = (kRows + 1) + 3 * (kRowTicks + 1) + (kColumns + 1) + 3 * (kColumnTicks + 1);

// Width of the time-base box's step areas and the arrows in them.
constexpr int kStepArea = 30;

}  // namespace

BackgroundLayer::BackgroundLayer()
    : mFramePen(paint::widePen(paint::toQColor(graphcolour::kFrame))),
      mGridPen(paint::thinPen(paint::toQColor(graphcolour::kGrid))) {
    mGrid.reserve(kGridSegments);
}

void BackgroundLayer::draw(QImage& target, const CGraphLayout& layout, ObdRowPainter* rows) {
    target.fill(Qt::black);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, false);

    drawBoxes(painter, layout);

    if (rows != nullptr) {
        for (int k = 0; k < layout.obdRowCount(); ++k) rows->drawRowBackground(painter, k);
    }

    // The row painter works on the same painter and may leave its own pen and brush, so each later
    // step sets both again.
    drawTimeBaseBox(painter, layout);

    // The boxes are filled with black and would cover lines already drawn beneath them, so the
    // grid follows them.
    buildGrid(layout);
    painter.setPen(mGridPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(mGrid.data(), static_cast<int>(mGrid.size()));
}

void BackgroundLayer::drawBoxes(QPainter& painter, const CGraphLayout& layout) {
    painter.setPen(mFramePen);
    painter.setBrush(Qt::black);
    painter.drawRect(paint::outlineOf(layout.leftPanel()));
    painter.drawRect(paint::outlineOf(layout.frame()));
    for (int k = 0; k < static_cast<int>(logger::kMaxChannels); ++k) {
        painter.drawRect(paint::outlineOf(layout.labelBox(k)));
        const Rect& up = layout.scaleUp(k);
        const Rect& down = layout.scaleDown(k);
        painter.drawRect(paint::outlineOf(up));
        painter.drawRect(paint::outlineOf(down));

        const int uw = up.width();
        const int uh = up.height();
        // The tip lies a third of the height from the top, the feet a quarter of the width from
        // the sides. A box from (0, 0) to (40, 30) gives (10, 20), (20, 10), (30, 20).
        paint::chevron(painter, QPoint(up.left + uw / 4, up.bottom - uh / 3), QPoint((up.left + up.right) / 2, up.top + uh / 3),
                  QPoint(up.right - uw / 4, up.bottom - uh / 3));
        const int dw = down.width();
        const int dh = down.height();
        paint::chevron(painter, QPoint(down.left + dw / 4, down.top + dh / 3),
                  QPoint((down.left + down.right) / 2, down.bottom - dh / 3),
                  QPoint(down.right - dw / 4, down.top + dh / 3));
    }
}

void BackgroundLayer::drawTimeBaseBox(QPainter& painter, const CGraphLayout& layout) {
    const Rect& box = layout.timeBaseBox();
    painter.setPen(mFramePen);
    painter.setBrush(Qt::black);
    painter.drawRect(paint::outlineOf(box));
    painter.drawLine(QPoint(box.left + kStepArea, box.top), QPoint(box.left + kStepArea, box.bottom - 1));
    painter.drawLine(QPoint(box.right - kStepArea, box.top), QPoint(box.right - kStepArea, box.bottom - 1));
    const int midY = (box.top + box.bottom) / 2;
    // The legs start 22 pixels from the edge and the tip stops at 8, which leaves 8 pixels on both
    // sides within the 30-pixel step area.
    paint::chevron(painter, QPoint(box.right - 22, box.top + 4), QPoint(box.right - 8, midY), QPoint(box.right - 22, box.bottom - 4));
    paint::chevron(painter, QPoint(box.left + 22, box.top + 4), QPoint(box.left + 8, midY), QPoint(box.left + 22, box.bottom - 4));
}

void BackgroundLayer::buildGrid(const CGraphLayout& layout) {
    const Rect& p = layout.plot();
    const int L = p.left;
    const int T = p.top;
    const int R = p.right;
    const int B = p.bottom;
    const int cx = (L + R) / 2;
    const int cy = (T + B) / 2;
    // Clearing keeps the reserved capacity, so a rebuild allocates nothing.
    mGrid.clear();
    for (int i = 0; i <= kRows; ++i) {
        // The division comes first, so all rows have the same whole-pixel height and a remainder
        // stays at the bottom. A plot height of 400 gives rows of 50 and ticks of 10, and every
        // fifth tick meets a row line.
        const int y = T + i * ((B - T) / kRows);
        mGrid.emplace_back(L, y, R + 1, y);
    }
    for (int t = 0; t <= kRowTicks; ++t) {
        const int y = T + t * ((B - T) / kRowTicks);
        mGrid.emplace_back(cx - 5, y, cx + 6, y);
        mGrid.emplace_back(L, y, L + 6, y);
        mGrid.emplace_back(R - 5, y, R, y);
    }
    for (int i = 0; i <= kColumns; ++i) {
        const int x = L + i * ((R - L) / kColumns);
        mGrid.emplace_back(x, T, x, B);
    }
    for (int u = 0; u <= kColumnTicks; ++u) {
        const int x = L + u * ((R - L) / kColumnTicks);
        mGrid.emplace_back(x, cy - 5, x, cy + 6);
        mGrid.emplace_back(x, T, x, T + 6);
        mGrid.emplace_back(x, B - 5, x, B);
    }
}

}  // namespace kvx
