#include "graph/widgets/TraceRasteriser.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace kvx {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Index range [first, end) of the steps i >= 0, i < count, at which
// origin + sign * i lies in [low, high).
void stepRange(int origin, int sign, int count, int low, int high, int& first, int& end) {
    if (sign >= 0) {
        first = std::max(0, low - origin);
        end = std::min(count, high - origin);
    } else {
        first = std::max(0, origin - high + 1);
        end = std::min(count, origin - low + 1);
    }
}

}  // namespace

TraceRasteriser::TraceRasteriser(QImage& image, const Rect& clip) {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    mClip = clip.intersected(Rect{0, 0, image.width(), image.height()});
    if (mClip.isEmpty()) return;
    mBits = image.bits();
    mStride = image.bytesPerLine();
}

void TraceRasteriser::dots(const QPoint* points, int count, std::uint32_t rgb) {
    if (mBits == nullptr) return;
    const std::uint32_t pixel = kOpaque | rgb;
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x();
        const int y = points[i].y();
        if (mClip.contains(x, y)) put(x, y, pixel);
    }
}

void TraceRasteriser::polyline(const QPoint* points, int count, std::uint32_t rgb) {
    if (mBits == nullptr) return;
    const std::uint32_t pixel = kOpaque | rgb;
    for (int i = 0; i + 1 < count; ++i) {
        const int x0 = points[i].x();
        const int y0 = points[i].y();
        const int x1 = points[i + 1].x();
        const int y1 = points[i + 1].y();
        // Vertical and horizontal runs are the usual case (a column's minimum to maximum,
        // the step to the next column); the rest goes through the general walk.
        if (x0 == x1) {
            if (x0 < mClip.left || x0 >= mClip.right || y0 == y1) continue;
            const int top = y0 < y1 ? std::max(y0, mClip.top) : std::max(y1 + 1, mClip.top);
            const int bottom = y0 < y1 ? std::min(y1, mClip.bottom) : std::min(y0 + 1, mClip.bottom);
            for (int y = top; y < bottom; ++y) put(x0, y, pixel);
        } else {
            segment(x0, y0, x1, y1, pixel);
        }
    }
}

// Midpoint walk from (x0, y0) towards (x1, y1), the end pixel left out: along
// the major axis, the minor coordinate after i steps is the nearest whole pixel
// to the exact line (halves away from the start), that is
// minor0 + sign * floor((2 i dMinor + dMajor) / (2 dMajor)).
void TraceRasteriser::segment(int x0, int y0, int x1, int y1, std::uint32_t pixel) {
    // Both ends beyond one edge: nothing of the segment is inside.
    if ((x0 < mClip.left && x1 < mClip.left) || (x0 >= mClip.right && x1 >= mClip.right) ||
        (y0 < mClip.top && y1 < mClip.top) || (y0 >= mClip.bottom && y1 >= mClip.bottom)) {
        return;
    }
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const std::int64_t adx = std::llabs(dx);
    const std::int64_t ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady;
    const std::int64_t minor = xMajor ? ady : adx;
    if (major == 0) return;

    int first = 0;
    int end = 0;
    if (xMajor) {
        stepRange(x0, sx, static_cast<int>(major), mClip.left, mClip.right, first, end);
    } else {
        stepRange(y0, sy, static_cast<int>(major), mClip.top, mClip.bottom, first, end);
    }
    if (first >= end) return;

    const std::int64_t twoMajor = 2 * major;
    const std::int64_t twoMinor = 2 * minor;
    // Minor steps taken after `first` major steps, and the remainder. A walk
    // that starts at its first pixel (the usual case: the segment begins
    // inside the clip) needs no division: major / (2 major) is 0.
    std::int64_t offset = 0;
    std::int64_t error = major;
    if (first != 0) {
        const std::int64_t start = static_cast<std::int64_t>(first) * twoMinor + major;
        offset = start / twoMajor;
        error = start % twoMajor;
    }

    if (xMajor) {
        int x = x0 + sx * first;
        std::int64_t y = y0 + sy * offset;
        for (int i = first; i < end; ++i, x += sx) {
            if (y >= mClip.top && y < mClip.bottom) put(x, static_cast<int>(y), pixel);
            error += twoMinor;
            if (error >= twoMajor) {
                error -= twoMajor;
                y += sy;
            }
        }
    } else {
        int y = y0 + sy * first;
        std::int64_t x = x0 + sx * offset;
        for (int i = first; i < end; ++i, y += sy) {
            if (x >= mClip.left && x < mClip.right) put(static_cast<int>(x), y, pixel);
            error += twoMinor;
            if (error >= twoMajor) {
                error -= twoMajor;
                x += sx;
            }
        }
    }
}

}  // namespace kvx
