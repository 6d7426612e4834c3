/*
 * Texts are drawn here from one stored layout per character. setFont measures the advances that
 * width and drawTopLeft add up, so it must come first; a layout is made only when its character is
 * first drawn.
 */
#include "graph/widgets/AsciiText.h"

#include <QChar>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <cmath>

namespace kvx {

void AsciiText::setFont(const QFont& font, int fontGeneration, const QPaintDevice* device) {
    // The number alone is compared, so a changed font needs a new generation to take effect.
    if (fontGeneration == mFontGeneration) return;
    mFontGeneration = fontGeneration;
    mFont = font;
    const QFontMetricsF metrics(font, device);
    for (int i = 0; i < kCount; ++i) {
        mAdvance[static_cast<std::size_t>(i)] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(kFirst + i)));
        mPrepared[static_cast<std::size_t>(i)] = false;
    }
}

double AsciiText::width(std::string_view text) const {
    double w = 0.0;
    for (char c : text) w += mAdvance[static_cast<std::size_t>(slot(c))];
    return w;
}

void AsciiText::drawTopLeft(QPainter& painter, double x, double y, std::string_view text) {
    for (char c : text) {
        const auto i = static_cast<std::size_t>(slot(c));
        if (c != ' ') {
            QStaticText& glyph = mGlyph[i];
            if (!mPrepared[i]) {
                glyph.setTextFormat(Qt::PlainText);
                glyph.setPerformanceHint(QStaticText::AggressiveCaching);
                glyph.setText(QString(QChar(static_cast<char16_t>(kFirst + static_cast<int>(i)))));
                glyph.prepare(QTransform(), mFont);
                mPrepared[i] = true;
            }
            // Whole-pixel positions: the glyph cache then holds one image per character.
            painter.drawStaticText(QPointF(std::round(x), std::round(y)), glyph);
        }
        // The sum keeps its fraction and only the drawn position is rounded, so rounding errors do
        // not add up: advances of 7.4 from 0 draw at 0, 7 and 15.
        x += mAdvance[i];
    }
}

}  // namespace kvx
