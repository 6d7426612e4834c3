/*
 * Picks the largest font whose "2.0" fits a scale box: find hands fitsBox as the test to
 * FontSizeSearch and builds the font from the size it returns.
 */
#include "graph/widgets/ScaleFont.h"

#include <QFontMetrics>
#include <QString>

#include "ui/widgets/FontSizeSearch.h"

namespace kvx {

bool ScaleFont::fitsBox(const QFont& font, const Rect& scaleBox, const QPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    return metrics.horizontalAdvance(QStringLiteral("2.0")) < scaleBox.width() - 2 && metrics.height() <= scaleBox.height();
}

ScaleFont::Choice ScaleFont::find(const Rect& scaleBox, const QPaintDevice* device) {
    Choice choice;
    const int size = FontSizeSearch::largestFitting(
        kSmallestSize, [&](const QFont& font) { return fitsBox(font, scaleBox, device); });
    // A result below kSmallestSize means no size passed; the smallest is then used anyway.
    choice.fits = size >= kSmallestSize;
    choice.tenthsOfPoint = choice.fits ? size : kSmallestSize;
    choice.font = FontSizeSearch::fontOfSize(choice.tenthsOfPoint);
    return choice;
}

}  // namespace kvx
