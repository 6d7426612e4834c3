/*
 * Measures a dialog font once and converts template units with the two base sizes found, rounding
 * to whole pixels.
 */
#include "ui/widgets/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace kvx {

DialogUnits::DialogUnits(const QFont& dialogFont) {
    const QFontMetrics metrics(dialogFont);
    // The average width of the 52 Latin letters, rounded.
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average width, so adding 1 before halving rounds it: 364
    // pixels give 14, then 15 / 2 = 7.
    mBaseWidth = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    mBaseHeight = metrics.height();
    if (mBaseWidth < 1) mBaseWidth = 1;
    if (mBaseHeight < 1) mBaseHeight = 1;
}

// Adding half the divisor rounds to nearest: 50 units at base width 7 give 352 / 4 = 88.
int DialogUnits::x(int units) const { return (units * mBaseWidth + 2) / 4; }
int DialogUnits::y(int units) const { return (units * mBaseHeight + 4) / 8; }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    return QRect(x(left), y(top), x(width), y(height));
}

QSize DialogUnits::size(int width, int height) const { return QSize(x(width), y(height)); }

}  // namespace kvx
