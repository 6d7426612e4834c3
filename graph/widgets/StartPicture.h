#pragma once

#include <QImage>
#include <QSize>

namespace kvx {

// The start picture: one artwork (":/kvx/startpicture.svg"), rendered once to
// each of five fixed sizes; the client height picks the size.
class StartPicture {
public:
    static constexpr int kSizeCount = 5;
    // Largest first: 1215 x 821, 1036 x 700, 888 x 600, 740 x 500, 592 x 400.
    static QSize size(int index);
    // h >= 822: 1215 x 821; h > 700: 1036 x 700; h > 600: 888 x 600; h > 500: 740 x 500; else 592 x 400.
    static int indexForHeight(int clientHeight);
    static QSize sizeForHeight(int clientHeight) { return size(indexForHeight(clientHeight)); }
    // The picture of that size (rendered on first use, then kept). User-interface thread only.
    static const QImage& image(int index);
};

}  // namespace kvx
