/*
 * Paints the rows in two passes: frames and axes for the background, then texts and trace for each
 * frame. The second pass first settles the row's font from its label height, then its pen, then
 * its texts, because every text position depends on the measured font and text sizes. What was
 * measured stays in the row's RowTexts and is used again while its inputs are the same. All rows
 * share one point buffer, which is refilled for each trace.
 */
#include "obd/widgets/ObdRowDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "graph/GraphColours.h"
#include "graph/widgets/PaintHelpers.h"
#include "obd/ObdRowSet.h"
#include "obd/widgets/ObdLabelFont.h"

namespace kvx {
namespace {
// The ends are written at about two thirds of the label font, never under 4 points.
constexpr double kEndFontScale = 0.65;
constexpr double kSmallestEndPoints = 4.0;
}  // namespace

// The point buffer gets its full size here, so drawing a trace never has to grow it.
ObdRowDrawing::ObdRowDrawing(std::span<OBDChannel, kRows> rows)
    : mRows(rows),
      mFramePen(paint::widePen(paint::toQColor(graphcolour::kFrame))),
      mAxisPen(paint::thinPen(paint::toQColor(graphcolour::kGrid))),
      mPolyline(OBDChannel::kMaxPoints) {}

bool ObdRowDrawing::rowActive(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return false;
    return mRows[static_cast<std::size_t>(row)].shows();
}

int ObdRowDrawing::fontSizeOf(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return 0;
    return mTexts[static_cast<std::size_t>(row)].tenthsOfPoint;
}

// Needs no active row: the frames and axes are drawn for every valid row number, while
// drawRowValues() leaves out a row that does not show.
void ObdRowDrawing::drawRowBackground(QPainter& painter, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return;
    const OBDChannel& channel = mRows[static_cast<std::size_t>(row)];
    painter.save();
    painter.setPen(mFramePen);
    painter.setBrush(Qt::black);
    painter.drawRect(paint::outlineOf(channel.label()));
    painter.drawRect(paint::outlineOf(channel.graph()));

    // The value axis and the time axis, then ten ticks under the time axis.
    const Rect& inner = channel.inner();
    painter.setPen(mAxisPen);
    painter.setBrush(Qt::NoBrush);
    const std::array<QPoint, 3> axes = {QPoint(inner.left, inner.top), QPoint(inner.left, inner.bottom),
                                        QPoint(inner.right, inner.bottom)};
    painter.drawPolyline(axes.data(), static_cast<int>(axes.size()));
    std::array<QLine, kTickCount> ticks;
    for (int i = 0; i < kTickCount; ++i) {
        // Multiplying before dividing keeps the rounding from adding up. From 100 to 205 the ticks
        // fall at 100, 110, 121 and so on to 194; the first is on the value axis and the right end
        // has none.
        const int x = inner.left + (inner.right - inner.left) * i / kTickCount;
        ticks[static_cast<std::size_t>(i)] = QLine(x, inner.bottom, x, inner.bottom + kTickLength);
    }
    painter.drawLines(ticks.data(), static_cast<int>(ticks.size()));
    painter.restore();
}

void ObdRowDrawing::chooseFont(RowTexts& texts, int labelHeight, const QPaintDevice* device) {
    // The device belongs to the key because the same point size can have another pixel height on
    // another device.
    if (texts.labelHeight == labelHeight && texts.device == device) return;
    const ObdLabelFont::Choice choice = ObdLabelFont::find(labelHeight, device);
    texts.labelHeight = labelHeight;
    texts.device = device;
    texts.font = choice.font;
    texts.tenthsOfPoint = choice.tenthsOfPoint;
    texts.lineHeight = QFontMetrics(choice.font, device).height();
    texts.endFont = choice.font;
    // A 12 point label font gives ends of 7.8 points; a 5 point one would give 3.25 and is raised
    // to 4.
    texts.endFont.setPointSizeF(std::max(kSmallestEndPoints, choice.font.pointSizeF() * kEndFontScale));
    texts.endFont.setWeight(QFont::Normal);
    texts.endLineHeight = QFontMetrics(texts.endFont, device).height();
    // The generation goes with the font into each TextSlot, so a new font can be told apart even
    // when the text's bytes are the same.
    ++texts.fontGeneration;
}

// Leaves the painter with the label font again, as the unit is drawn right after. The result is
// the lower end's width plus a gap of 4 pixels, for placing the unit to its left.
double ObdRowDrawing::drawRangeEnds(QPainter& painter, RowTexts& texts, const OBDChannel& channel,
                                    const QPaintDevice* device) {
    const ObdRowRange ends = channel.shownRange();
    const Rect& label = channel.label();
    std::array<char, 32> text{};
    const auto format = [&text](double v) {
        // Five significant digits: 12345.6 becomes "12346" and 123456 becomes "1.2346e+05".
        // snprintf returns the length the full text would have, or a negative number on failure,
        // hence the bounds on the view. The view points into the shared buffer, which the next
        // call overwrites.
        const int n = std::snprintf(text.data(), text.size(), "%.5g", v);
        return std::string_view(text.data(), n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - 1));
    };
    texts.upperEnd.set(format(ends.upper), TextSlot::Encoding::Utf8, texts.endFont, texts.fontGeneration, device);
    texts.lowerEnd.set(format(ends.lower), TextSlot::Encoding::Utf8, texts.endFont, texts.fontGeneration, device);
    painter.setFont(texts.endFont);
    const int right = label.right - 3;
    texts.upperEnd.drawTopLeft(painter, right - texts.upperEnd.width(), label.top + 1);
    texts.lowerEnd.drawTopLeft(painter, right - texts.lowerEnd.width(), label.bottom - 1 - texts.endLineHeight);
    painter.setFont(texts.font);
    return texts.lowerEnd.width() + 4;
}

// Does nothing for a row that does not show. The caller's pen, font and background mode are put
// back at the end, but clipping is left switched off.
void ObdRowDrawing::drawRowValues(QPainter& painter, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= kRows) return;
    const OBDChannel& channel = mRows[static_cast<std::size_t>(row)];
    if (!channel.shows()) return;
    RowTexts& texts = mTexts[static_cast<std::size_t>(row)];
    const Rect& label = channel.label();
    const Rect& graph = channel.graph();
    const Rect& inner = channel.inner();
    const QPaintDevice* device = painter.device();
    // Must come before the texts are set and placed: they use the font, the generation and the
    // line heights it stores.
    chooseFont(texts, label.height(), device);

    if (texts.penColour != channel.colour()) {
        texts.penColour = channel.colour();
        texts.pen = paint::thinPen(paint::toQColor(channel.colour()));
    }
    // Kept by hand rather than with save(): this runs on every frame.
    const QPen previousPen = painter.pen();
    const QFont previousFont = painter.font();
    const Qt::BGMode previousMode = painter.backgroundMode();
    painter.setPen(texts.pen);
    painter.setFont(texts.font);
    painter.setBackgroundMode(Qt::TransparentMode);

    const ObdDecodedValue value = obdvalue::cursorValue(channel);
    texts.name.set(obdText(channel.definition().shortName), TextSlot::Encoding::Cp1250, texts.font,
                   texts.fontGeneration, device);
    texts.value.set(value.textView(), TextSlot::Encoding::Cp1250, texts.font, texts.fontGeneration, device);
    texts.unit.set(obdText(channel.definition().unit), TextSlot::Encoding::Cp1250, texts.font, texts.fontGeneration,
                   device);

    // The clip runs from the label's left edge to the graph's right edge, so a long text may reach
    // into the graph but not leave the row.
    painter.setClipRect(QRect(label.left, label.top, graph.right - label.left, label.bottom - label.top));
    texts.name.drawTopLeft(painter, label.left + 5, label.top + 1);
    const int textBottom = label.bottom - 1;
    texts.value.drawTopLeft(painter, label.left + 10, textBottom - texts.lineHeight);
    const double endsWidth = drawRangeEnds(painter, texts, channel, device);
    // The unit ends to the left of the lower range end on the bottom line. With label.right 120, a
    // lower end 20 wide and a unit 15 wide, the end starts at 97 and the unit at 120 - 7 - 24 - 15
    // = 74, which leaves 8 pixels between them.
    texts.unit.drawTopLeft(painter, label.right - 7 - endsWidth - texts.unit.width(), textBottom - texts.lineHeight);

    // The step graph, clipped to the row's inner area one pixel taller.
    const std::int32_t count = std::min<std::int32_t>(channel.shownPointCount(), static_cast<std::int32_t>(mPolyline.size()));
    if (count > 0) {
        // This replaces the text clip instead of narrowing it, so the trace cannot run into the
        // label box.
        painter.setClipRect(QRect(inner.left, inner.top, inner.width(), inner.height() + 1));
        const auto points = channel.shownPoints();
        for (std::int32_t i = 0; i < count; ++i) {
            const PixelPoint& p = points[static_cast<std::size_t>(i)];
            mPolyline[static_cast<std::size_t>(i)] = QPoint(p.x, p.y);
        }
        painter.drawPolyline(mPolyline.data(), count);
    }
    painter.setClipping(false);
    painter.setPen(previousPen);
    painter.setFont(previousFont);
    painter.setBackgroundMode(previousMode);
}

}  // namespace kvx
