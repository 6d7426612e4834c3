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
    // What lies in both (empty, possibly inverted, when nothing does).
    constexpr Rect intersected(const Rect& o) const {
        return Rect{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                    bottom < o.bottom ? bottom : o.bottom};
    }
    // The smallest rectangle holding both; an empty one counts as nothing.
    constexpr Rect united(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        return Rect{left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                    bottom > o.bottom ? bottom : o.bottom};
    }
    constexpr Rect grown(int by) const { return Rect{left - by, top - by, right + by, bottom + by}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kvx
