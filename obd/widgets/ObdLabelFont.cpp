#include "obd/widgets/ObdLabelFont.h"

#include <QFontMetrics>
#include <QString>

#include "ui/widgets/ProgramFonts.h"

namespace kvx {

QFont ObdLabelFont::fontOfSize(int tenthsOfPoint) {
    return programFont(tenthsOfPoint >= kLastHeavySize ? kFontArialBlack : kFontArial, tenthsOfPoint);
}

int ObdLabelFont::textHeight(const QFont& font, const QPaintDevice* device) {
    // The height of a text line, as the extent of a text is measured: the
    // same for every text in the font, so "AAA" stands for all of them.
    return QFontMetrics(font, device).height();
}

ObdLabelFont::Choice ObdLabelFont::find(int labelHeight, const QPaintDevice* device) {
    Choice choice;
    const int limit = labelHeight / 2;
    for (int size = kLargestSize; size >= kSmallestSize; --size) {
        const QFont font = fontOfSize(size);
        if (textHeight(font, device) <= limit) {
            choice.font = font;
            choice.tenthsOfPoint = size;
            choice.fits = true;
            return choice;
        }
    }
    choice.font = fontOfSize(kSmallestSize);
    return choice;
}

}  // namespace kvx
