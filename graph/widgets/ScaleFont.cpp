#include "graph/widgets/ScaleFont.h"

#include <QFontMetrics>
#include <QString>

#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

const QString kProbeText = QStringLiteral("2.0");

QFont fontOfSize(int tenths) {
    return programFont(tenths > ScaleFont::kLastHeavySize - 1 ? kFontArialBlack : kFontArial, tenths);
}

// Largest size in [low, high] that fits, or low - 1 when none does. Text extents
// grow with the size within one face, so the fitting sizes form a run from low up.
int largestFitting(int low, int high, const Rect& box, const QPaintDevice* device) {
    int best = low - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (ScaleFont::fitsBox(fontOfSize(mid), box, device)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return best;
}

}  // namespace

bool ScaleFont::fitsBox(const QFont& font, const Rect& scaleBox, const QPaintDevice* device) {
    const QFontMetrics metrics(font, device);
    return metrics.horizontalAdvance(kProbeText) < scaleBox.width() - 2 && metrics.height() <= scaleBox.height();
}

ScaleFont::Choice ScaleFont::find(const Rect& scaleBox, const QPaintDevice* device) {
    Choice choice;
    int size = largestFitting(kLastHeavySize, kLargestSize, scaleBox, device);
    if (size < kLastHeavySize) size = largestFitting(kSmallestSize, kLastHeavySize - 1, scaleBox, device);
    choice.fits = size >= kSmallestSize;
    choice.tenthsOfPoint = choice.fits ? size : kSmallestSize;
    choice.font = fontOfSize(choice.tenthsOfPoint);
    return choice;
}

}  // namespace kvx
