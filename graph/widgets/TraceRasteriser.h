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
    // Walks the same pixels but puts back `source`'s pixels there instead of a
    // colour (the colours passed are ignored): a drawn trace is taken away
    // again. `source` must have the image's size and pixel bytes.
    TraceRasteriser(QImage& image, const Rect& clip, const QImage& source);
    // The same, where `source` is known to hold `ground` wherever the mask has
    // no bit: one bit per pixel of `maskRect` (which holds the clip), rows of
    // `wordsPerRow` words, bit x % 64 of word x / 64. The source is read only
    // where a bit is set.
    TraceRasteriser(QImage& image, const Rect& clip, const QImage& source, const std::uint64_t* mask,
                    const Rect& maskRect, int wordsPerRow, std::uint32_t ground);

    bool usable() const { return mBits != nullptr; }

    // colour: 0xRRGGBB as Qt stores it (QColor::rgb()).
    void polyline(const QPoint* points, int count, std::uint32_t rgb);
    void dots(const QPoint* points, int count, std::uint32_t rgb);

private:
    void segment(int x0, int y0, int x1, int y1, std::uint32_t pixel);
    void put(int x, int y, std::uint32_t pixel) {
        if (mSource != nullptr) {
            pixel = mMask != nullptr && !maskBit(x, y)
                        ? mGround
                        : reinterpret_cast<const std::uint32_t*>(mSource + static_cast<std::ptrdiff_t>(y) * mSourceStride)[x];
        }
        reinterpret_cast<std::uint32_t*>(mBits + static_cast<std::ptrdiff_t>(y) * mStride)[x] = pixel;
    }

    unsigned char* mBits = nullptr;
    const unsigned char* mSource = nullptr;  // restoring: the pixels put back
    std::ptrdiff_t mSourceStride = 0;
    bool maskBit(int x, int y) const {
        const int mx = x - mMaskRect.left;
        return (mMask[static_cast<std::ptrdiff_t>(y - mMaskRect.top) * mMaskWords + (mx >> 6)] >> (mx & 63)) & 1u;
    }
    const std::uint64_t* mMask = nullptr;  // restoring: where the source differs from mGround
    Rect mMaskRect;
    int mMaskWords = 0;
    std::uint32_t mGround = 0;
    std::ptrdiff_t mStride = 0;
    Rect mClip;  // already cut to the image
};

}  // namespace kvx
