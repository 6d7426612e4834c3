#pragma once

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QPen>
#include <QRect>
#include <QRectF>

#include <array>
#include <cmath>
#include <cstdint>

#include "types/Rect.h"

namespace kvx::paint {

// Colour values of the program (red + 256 x green + 65536 x blue) as Qt colours.
inline QColor toQColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>((colour >> 16) & 0xFFu));
}

// A reference's colour: its channel's colour, dimmed towards the black ground.
inline QColor dimmed(const QColor& colour) {
    return QColor(colour.red() * 9 / 20, colour.green() * 9 / 20, colour.blue() * 9 / 20);
}

// The pixels of a layout rectangle (right and bottom exclusive) as a Qt rectangle,
// for fills and clips.
inline QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The image pixels a layout rectangle covers in an image of `ratio` image
// pixels per client pixel (the device pixel ratio): the edges rounded outwards.
inline Rect toImagePixels(const Rect& r, double ratio) {
    if (ratio == 1.0) return r;
    return Rect{static_cast<int>(std::floor(r.left * ratio)), static_cast<int>(std::floor(r.top * ratio)),
                static_cast<int>(std::ceil(r.right * ratio)), static_cast<int>(std::ceil(r.bottom * ratio))};
}

// Text is clipped to its box only when its ink could reach over an edge (with
// a pixel to spare for the smoothing of the glyph edges); when all ink lies
// inside, the clip would change no pixel (and setting it costs the painter an allocation).
inline bool clipNeeded(const Rect& box, double left, double top, const QRectF& ink) {
    const QRectF r = ink.translated(left, top);
    return r.left() - 1 < box.left || r.top() - 1 < box.top || r.right() + 1 > box.right || r.bottom() + 1 > box.bottom;
}

// The outline of a layout rectangle for QPainter::drawRect: the pen runs along
// the rectangle's first and last pixel columns and rows (left and right - 1, top
// and bottom - 1), as a rectangle drawn with an outline pen and a fill.
inline QRect outlineOf(const Rect& r) { return QRect(r.left, r.top, r.width() - 1, r.height() - 1); }

// A 1-pixel pen. Flat caps leave out a line's last point, so a line from p to q
// covers p up to the pixel before q, and a polyline draws every joint once.
inline QPen thinPen(const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A 1-pixel pen that sets both end points of every line: for traces, whose
// polylines turn back and forth at every column, so that every point of the
// fill is drawn, and for single points.
inline QPen tracePen(const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A 3-pixel pen with round ends and joins, centred on the path.
inline QPen widePen(const QColor& colour) {
    QPen pen(colour);
    pen.setWidth(3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A chevron or any other three-point polyline, drawn without allocating.
inline void chevron(QPainter& painter, QPoint a, QPoint b, QPoint c) {
    const std::array<QPoint, 3> points = {a, b, c};
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

}  // namespace kvx::paint
