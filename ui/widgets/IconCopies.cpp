/*
 * Makes recoloured copies of an icon by running one pixel loop, recoloured, with a different
 * colour function for each kind of copy. The source image is left unchanged.
 */
#include "ui/widgets/IconCopies.h"

namespace kvx {

namespace {

template <typename Recolour>
QImage recoloured(const QImage& icon, Recolour recolour) {
    // Unpremultiplied, so a half-transparent edge keeps its own colour.
    QImage copy = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb pixel = line[x];
            // Alpha is masked out of the test, so black is skipped at any opacity.
            if ((pixel & 0x00FFFFFFu) == 0) continue;  // black stays black
            line[x] = recolour(pixel);
        }
    }
    return copy;
}

}  // namespace

QImage greyIconCopy(const QImage& icon) {
    return recoloured(icon, [](QRgb pixel) {
        // The weights add up to 1, so the result stays within 0 to 255; pure red gives 76.245, cut
        // to 76.
        const double grey = 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel) + 0.299 * qRed(pixel);
        const int g = static_cast<int>(grey);
        return qRgba(g, g, g, qAlpha(pixel));
    });
}

QImage darkerIconCopy(const QImage& icon) {
    return recoloured(icon, [](QRgb pixel) {
        // For example, 255 becomes 191.25, cut to 191.
        const auto darker = [](int c) { return static_cast<int>(c - 0.25 * c); };
        return qRgba(darker(qRed(pixel)), darker(qGreen(pixel)), darker(qBlue(pixel)), qAlpha(pixel));
    });
}

}  // namespace kvx
