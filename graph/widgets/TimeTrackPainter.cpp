/*
 * Paints the scroll row in two steps, first the buttons and their chevrons, then the track. The
 * track is layered: a black outlined box, the recorded part of a ready-made wave picture over it,
 * and last the thumb, which inverts what lies beneath and so must come after the rest. The wave
 * picture is made again when the track's size or the device pixel ratio no longer matches the one
 * in mWave.
 */
#include "graph/widgets/TimeTrackPainter.h"

#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graph/CGraphLayout.h"
#include "graph/GraphColours.h"
#include "graph/widgets/PaintHelpers.h"

namespace kvx {

namespace {

// The wave has a period of 20 pixels.
constexpr double kWaveRadiansPerPixel = 0.31415926535;

}  // namespace

TimeTrackPainter::TimeTrackPainter()
    : mOutlinePen(paint::thinPen(paint::toQColor(graphcolour::kFrame))),
      mWavePen(paint::thinPen(paint::toQColor(graphcolour::kTrackWave))),
      mButtonFill(paint::toQColor(graphcolour::kButtonFill)),
      mBlack(Qt::black) {}

void TimeTrackPainter::draw(QPainter& painter, const CGraphLayout& layout, const CTimeTrack::Snapshot& track) {
    drawStepButtons(painter, layout);
    drawTrack(painter, track);
}

void TimeTrackPainter::drawStepButtons(QPainter& painter, const CGraphLayout& layout) {
    painter.setPen(mOutlinePen);
    painter.setBrush(mButtonFill);
    for (const Rect* button : {&layout.stepBack1(), &layout.stepBack4(), &layout.stepFwd1(), &layout.stepFwd4()}) {
        painter.drawRect(paint::outlineOf(*button));
    }
    painter.setBrush(Qt::NoBrush);

    // Chevron points are offsets from button edges; the forward ones mirror the back ones, l + 13
    // becoming r - 13. The stepBack4 and stepFwd4 buttons get two chevrons, 6 pixels apart, and
    // the top of stepBack1 serves for the whole row.
    const int t = layout.stepBack1().top;
    int l = layout.stepBack1().left;
    paint::chevron(painter, QPoint(l + 13, t + 7), QPoint(l + 7, t + 10), QPoint(l + 14, t + 13));
    l = layout.stepBack4().left;
    paint::chevron(painter, QPoint(l + 10, t + 7), QPoint(l + 4, t + 10), QPoint(l + 11, t + 13));
    paint::chevron(painter, QPoint(l + 16, t + 7), QPoint(l + 10, t + 10), QPoint(l + 17, t + 13));
    int r = layout.stepFwd4().right;
    paint::chevron(painter, QPoint(r - 10, t + 7), QPoint(r - 4, t + 10), QPoint(r - 11, t + 13));
    paint::chevron(painter, QPoint(r - 16, t + 7), QPoint(r - 10, t + 10), QPoint(r - 17, t + 13));
    r = layout.stepFwd1().right;
    paint::chevron(painter, QPoint(r - 13, t + 7), QPoint(r - 7, t + 10), QPoint(r - 14, t + 13));
}

void TimeTrackPainter::drawTrack(QPainter& painter, const CTimeTrack::Snapshot& track) {
    const Rect& r = track.trackRect;
    if (r.isEmpty()) return;
    // The picture in the painter's own pixels, so the wave is as sharp as the screen.
    const double ratio = painter.device()->devicePixelRatioF();
    if (mWave.devicePixelRatio() != ratio || mWave.deviceIndependentSize() != QSizeF(r.width(), r.height()))
        makeWave(r.width(), r.height(), ratio);

    painter.setPen(mOutlinePen);
    painter.setBrush(mBlack);
    painter.drawRect(paint::outlineOf(r));
    painter.setBrush(Qt::NoBrush);

    // The recorded part of the picture, inside the outline.
    const int copyWidth = std::clamp(track.recordedWidth, 0, r.width() - 2);
    const int copyHeight = r.height() - 2;
    if (copyWidth > 0 && copyHeight > 0) {
        // The source rectangle is in image pixels and starts one client pixel in, past the
        // outline. Both rectangles cover the same area, so the wave is uncovered, not stretched,
        // as recordedWidth grows: at ratio 2, 100 client pixels show 200 image columns from column
        // 2.
        painter.drawImage(QRectF(r.left + 1, r.top + 1, copyWidth, copyHeight), mWave,
                          QRectF(ratio, ratio, copyWidth * ratio, copyHeight * ratio));
    }

    const Rect& thumb = track.thumbRect;
    if (!thumb.isEmpty()) {
        // The mode is put back afterwards, or whatever is drawn next would invert as well.
        const QPainter::CompositionMode previous = painter.compositionMode();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(paint::toQRect(thumb), mBlack);  // the source colour plays no part
        painter.setCompositionMode(previous);
    }
}

void TimeTrackPainter::makeWave(int width, int height, double ratio) {
    // A client pixel of the wave is `ratio` image pixels: the wave is drawn in
    // image pixels, with the same shape, one image pixel thin.
    const int columns = static_cast<int>(std::lround(width * ratio));
    const int rows = static_cast<int>(std::lround(height * ratio));
    mWave = QImage(columns, rows, QImage::Format_RGB32);
    mWave.fill(Qt::black);
    std::vector<QPoint> points;
    points.reserve(static_cast<std::size_t>(columns) + 1);
    points.emplace_back(0, rows / 2);
    for (int i = 0; i < columns; ++i) {
        // Swings a quarter of the height about the middle; the added 0.5 makes the truncation
        // round. With 20 rows at ratio 1, i = 5 gives about 5 + 10 + 0.5, so row 15.
        const double y = std::sin(i / ratio * kWaveRadiansPerPixel) * rows * 0.25 + rows * 0.5 + 0.5;
        points.emplace_back(i, static_cast<int>(std::trunc(y)));
    }
    mWave.setDevicePixelRatio(ratio);
    QPainter painter(&mWave);
    // With its ratio set, the image is painted in client units; this scale cancels that, so the
    // points count image pixels.
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.setPen(mWavePen);
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace kvx
