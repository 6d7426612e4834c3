#pragma once

#include <QFont>

#include "types/Rect.h"
#include "ui/widgets/FontSizeSearch.h"

class QPaintDevice;

namespace kvx {

// The font of the volts/div labels and of the readouts: the program's font
// size search (FontSizeSearch) for the largest size at which "2.0" is narrower
// than the scale box minus 2 pixels and not taller than the box. The first
// channel's box decides for all, so "50" (5.0 V/div with x10) is written in
// the same font.
class ScaleFont {
public:
    static constexpr int kLargestSize = FontSizeSearch::kLargestSize;  // tenths of a point
    static constexpr int kSmallestSize = 10;  // taken when nothing fits (tiny windows)

    struct Choice {
        QFont font;
        int tenthsOfPoint = kSmallestSize;
        bool fits = false;  // false: even the smallest size is too big for the box
    };

    // Searches for a box, measuring on `device` (its resolution turns points into pixels).
    static Choice find(const Rect& scaleBox, const QPaintDevice* device);

    // Does "2.0" in this font fit the box?
    static bool fitsBox(const QFont& font, const Rect& scaleBox, const QPaintDevice* device);
};

}  // namespace kvx
