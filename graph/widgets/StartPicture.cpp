/*
 * Turns a window height into one of a few fixed picture sizes and renders the shared SVG artwork
 * to that size when it is first asked for; later requests get the kept image by reference.
 */
#include "graph/widgets/StartPicture.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

#include "resources/widgets/Resources.h"

namespace kvx {

namespace {
constexpr std::array<QSize, StartPicture::kSizeCount> kSizes = {
    QSize(1215, 821), QSize(1036, 700), QSize(888, 600), QSize(740, 500), QSize(592, 400)};
}

QSize StartPicture::size(int index) { return kSizes.at(static_cast<std::size_t>(index)); }

int StartPicture::indexForHeight(int h) {
    // The same as h > 821, so the first four sizes need a height above their own: 701 picks the
    // 700-row picture, 700 the 600-row one.
    if (h >= 822) return 0;
    if (h > 700) return 1;
    if (h > 600) return 2;
    if (h > 500) return 3;
    return 4;
}

const QImage& StartPicture::image(int index) {
    static std::array<QImage, kSizeCount> rendered;
    QImage& picture = rendered.at(static_cast<std::size_t>(index));
    if (picture.isNull()) {
        initResources();
        picture = QImage(size(index), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QSvgRenderer renderer(QStringLiteral(":/kvx/startpicture.svg"));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    }
    return picture;
}

}  // namespace kvx
