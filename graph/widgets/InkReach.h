#pragma once

// Whether a drawing step can change pixels of the area being drawn. A live
// frame draws each of its areas through an image of the area's own pixels,
// and a step whose ink lies wholly outside it would only be clipped away.
// A null area stands for the whole frame: then every step is drawn.

#include "types/Rect.h"

namespace kvx::ink {

inline constexpr int kSlack = 4;  // pixels a step's ink may reach beyond its rectangle (pen widths, glyph edges)

// For a step whose ink lies within `bounds` grown by the slack.
inline bool reaches(const Rect* area, const Rect& bounds) {
    return area == nullptr || !area->intersected(bounds.grown(kSlack)).isEmpty();
}

// For a step whose pixels are known exactly to lie in `ink`.
inline bool overlaps(const Rect* area, const Rect& ink) { return area == nullptr || !area->intersected(ink).isEmpty(); }

}  // namespace kvx::ink
