#pragma once

#include <QFont>

#include "ui/widgets/FontSizeSearch.h"

class QPaintDevice;

namespace kvx {

// The font of an OBD row's texts: the program's font size search
// (FontSizeSearch) for the largest size at which "AAA" is at most half the
// label rectangle's height (integer half) high. The search stops at 4 points,
// which a label of zero or negative height (a window too small for its rows)
// then gets.
class ObdLabelFont {
public:
    static constexpr int kLargestSize = FontSizeSearch::kLargestSize;  // tenths of a point
    static constexpr int kSmallestSize = 40;  // the lower bound of the search

    struct Choice {
        QFont font;
        int tenthsOfPoint = kSmallestSize;
        bool fits = false;  // false: the search stopped at the lower bound without a fit
    };

    // Measures on `device` (its resolution turns points into pixels).
    static Choice find(int labelHeight, const QPaintDevice* device);
    static QFont fontOfSize(int tenthsOfPoint);
    // The height of "AAA" in `font` on `device`.
    static int textHeight(const QFont& font, const QPaintDevice* device);
};

}  // namespace kvx
