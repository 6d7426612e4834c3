#include "obd/widgets/ObdLabelFont.h"

#include <QFontMetrics>

#include "ui/widgets/FontSizeSearch.h"

namespace kvx {

QFont ObdLabelFont::fontOfSize(int tenthsOfPoint) { return FontSizeSearch::fontOfSize(tenthsOfPoint); }

int ObdLabelFont::textHeight(const QFont& font, const QPaintDevice* device) {
    // The height of a text line, as the extent of a text is measured: the
    // same for every text in the font, so "AAA" stands for all of them.
    return QFontMetrics(font, device).height();
}

ObdLabelFont::Choice ObdLabelFont::find(int labelHeight, const QPaintDevice* device) {
    Choice choice;
    const int limit = labelHeight / 2;
    const int size = FontSizeSearch::largestFitting(
        kSmallestSize, [&](const QFont& font) { return textHeight(font, device) <= limit; });
    choice.fits = size >= kSmallestSize;
    choice.tenthsOfPoint = choice.fits ? size : kSmallestSize;
    choice.font = fontOfSize(choice.tenthsOfPoint);
    return choice;
}

}  // namespace kvx
