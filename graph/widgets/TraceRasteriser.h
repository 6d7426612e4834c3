#pragma once

#include <QPoint>

#include <cstdint>

#include "types/Rect.h"

class QImage;

namespace kvx {

// Writes traces straight into a 32-bit frame image: polylines whose segments
// each set their first pixel and leave out their last (so every joint is set
// exactly once and the polyline's final point is left out), or the points as
// single pixels. Only pixels inside the clip rectangle are touched; segments
// are cut to it before they are walked, so a point far off the plot costs no
// more than the plot's size.
//
// The painter's own thin lines drop joints where a fill's polyline turns back
// within a pixel, which would lose a column's minimum or maximum; this keeps
// every one of them.
class TraceRasteriser {
public:
    // `image` must be Format_RGB32 or Format_ARGB32(_Premultiplied) and stay
    // alive and unresized while the rasteriser is used.
    TraceRasteriser(QImage& image, const Rect& clip);
    bool usable() const { return mBits != nullptr; }

    // colour: 0xRRGGBB as Qt stores it (QColor::rgb()).
    void polyline(const QPoint* points, int count, std::uint32_t rgb);
    void dots(const QPoint* points, int count, std::uint32_t rgb);

private:
    void segment(int x0, int y0, int x1, int y1, std::uint32_t pixel);
    void put(int x, int y, std::uint32_t pixel) {
        reinterpret_cast<std::uint32_t*>(mBits + static_cast<std::ptrdiff_t>(y) * mStride)[x] = pixel;
    }

    unsigned char* mBits = nullptr;
    std::ptrdiff_t mStride = 0;
    Rect mClip;  // already cut to the image
};

}  // namespace kvx
