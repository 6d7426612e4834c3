#pragma once

#include <QFont>
#include <QRectF>
#include <QStaticText>

#include <array>
#include <cstddef>
#include <string_view>

class QPainter;
class QPaintDevice;

namespace kvx {

// One text the graph writes every frame (a short name, a scale label, a
// readout line). The text is laid out again only when its bytes or its font
// change, so an unchanged frame lays out nothing; drawing uses the kept layout.
class TextSlot {
public:
    enum class Encoding { Utf8, Cp1250 };
    static constexpr std::size_t kMaxBytes = 63;  // longer texts are cut

    // `fontGeneration` changes whenever the font object of this slot is rebuilt.
    void set(std::string_view bytes, Encoding encoding, const QFont& font, int fontGeneration,
             const QPaintDevice* device);

    double width() const { return mWidth; }
    // Where the glyphs put ink, relative to the text's top-left corner.
    const QRectF& inkRect() const { return mInk; }
    // The painter's font must be the slot's font.
    void drawTopLeft(QPainter& painter, double x, double y) const;

private:
    std::array<char, kMaxBytes> mKey{};
    std::size_t mKeyLength = kMaxBytes + 1;  // never matches before the first set
    int mFontGeneration = -1;
    QStaticText mText;
    double mWidth = 0.0;
    QRectF mInk;
};

}  // namespace kvx
