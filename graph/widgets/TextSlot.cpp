/*
 * Keeps one piece of text laid out between frames: setting it compares bytes and font generation
 * with the kept key, and only a difference leads to new layout, width and ink rectangle, which
 * drawing and measuring then reuse.
 */
#include "graph/widgets/TextSlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Cp1250.h"

namespace kvx {

void TextSlot::set(std::string_view bytes, Encoding encoding, const QFont& font, int fontGeneration,
                   const QPaintDevice* device) {
    if (bytes.size() > kMaxBytes) bytes = bytes.substr(0, kMaxBytes);
    if (fontGeneration == mFontGeneration && bytes.size() == mKeyLength &&
        std::memcmp(bytes.data(), mKey.data(), bytes.size()) == 0) {
        return;
    }
    std::copy(bytes.begin(), bytes.end(), mKey.begin());
    mKeyLength = bytes.size();
    mFontGeneration = fontGeneration;

    QString text;
    if (encoding == Encoding::Cp1250) {
        const std::string utf8 = cp1250ToUtf8(bytes);
        text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    } else {
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    mText.setTextFormat(Qt::PlainText);
    mText.setPerformanceHint(QStaticText::AggressiveCaching);
    mText.setText(text);
    // Laying out here with the slot's font spares the first draw that work.
    mText.prepare(QTransform(), font);
    const QFontMetricsF metrics(font, device);
    mWidth = metrics.horizontalAdvance(text);
    // The tight rectangle is relative to the baseline; adding the ascent makes it relative to the
    // text's top: -8 with an ascent of 10 becomes 2.
    mInk = metrics.tightBoundingRect(text).translated(0.0, metrics.ascent());
}

void TextSlot::drawTopLeft(QPainter& painter, double x, double y) const {
    painter.drawStaticText(QPointF(x, y), mText);
}

}  // namespace kvx
