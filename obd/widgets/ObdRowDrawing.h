#pragma once

#include <QFont>
#include <QPen>
#include <QPoint>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "acquisition/OBDChannel.h"
#include "graph/widgets/ObdRowPainter.h"
#include "graph/widgets/TextSlot.h"

class QPaintDevice;

namespace kvx {

// Draws the eight OBD value rows into the graph: each row's frames, axes and
// ticks into the background layer, and, for an active row with a PID, its
// short name, the value at cursor A with its unit, the range's ends and its
// step graph into every frame. Reads the rows' shown side (the last finished fill).
//
// Fonts, texts and the polyline's points are kept between frames: the font
// search runs again only when the label height changes, a text is laid out
// again only when its bytes change.
class ObdRowDrawing final : public ObdRowPainter {
public:
    static constexpr std::size_t kRows = 8;
    static constexpr int kTickCount = 10;
    static constexpr int kTickLength = 5;

    explicit ObdRowDrawing(std::span<OBDChannel, kRows> rows);

    void drawRowBackground(QPainter& painter, int row) override;
    void drawRowValues(QPainter& painter, int row) override;
    bool rowActive(int row) const override;

    // The label font row k drew with last, in tenths of a point (0 before it drew).
    int fontSizeOf(int row) const;

private:
    struct RowTexts {
        int labelHeight = -1;  // the font below was searched for this height
        const QPaintDevice* device = nullptr;
        int fontGeneration = 0;
        QFont font;
        QFont endFont;  // the range's ends, smaller
        int tenthsOfPoint = 0;
        int lineHeight = 0;
        int endLineHeight = 0;
        std::uint32_t penColour = 0xFFFFFFFFu;  // never a colour value: the first draw makes the pen
        QPen pen;
        TextSlot name;
        TextSlot value;
        TextSlot unit;
        TextSlot upperEnd;
        TextSlot lowerEnd;
    };

    // The ends the row's shown trace was drawn between, at the label's right
    // edge: the upper at the top, the lower at the bottom; returns the lower's width.
    double drawRangeEnds(QPainter& painter, RowTexts& texts, const OBDChannel& channel, const QPaintDevice* device);

    void chooseFont(RowTexts& texts, int labelHeight, const QPaintDevice* device);

    std::span<OBDChannel, kRows> mRows;
    std::array<RowTexts, kRows> mTexts;
    QPen mFramePen;
    QPen mAxisPen;
    std::vector<QPoint> mPolyline;  // sized once for the most points a row holds
};

}  // namespace kvx
