#pragma once

namespace kvx {

// A rectangle in client pixels: (left, top, right, bottom), right and bottom
// exclusive. The graph's geometry is computed with it, without any window
// library; window code converts it where it draws.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    // Left and top edges belong to the rectangle, right and bottom do not.
    constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // The same rectangle with an inverted edge pulled back onto its opposite
    // edge, so that it is empty instead of inverted.
    constexpr Rect normalised() const {
        return Rect{left, top, right < left ? left : right, bottom < top ? top : bottom};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kvx
