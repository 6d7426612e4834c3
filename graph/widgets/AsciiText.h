#pragma once

#include <QFont>
#include <QStaticText>

#include <array>
#include <string_view>

class QPainter;
class QPaintDevice;

namespace kvx {

// Draws short ASCII texts that change every frame (the readouts' times while
// acquiring) character by character from layouts made once per character and
// font, so that a new text costs no layout and no allocation. Characters are
// placed by their advances, each on a whole pixel; the numbers written this way
// (digits, blanks, colons, points) have no kerning in the program's fonts.
// Other bytes are drawn as '?'.
class AsciiText {
public:
    // A new `fontGeneration` drops every kept layout.
    void setFont(const QFont& font, int fontGeneration, const QPaintDevice* device);

    double width(std::string_view text) const;
    // The painter's font must be the one set here.
    void drawTopLeft(QPainter& painter, double x, double y, std::string_view text);

private:
    static constexpr int kFirst = 32;
    static constexpr int kCount = 95;  // ' ' to '~'
    static int slot(char c) {
        const int code = static_cast<unsigned char>(c);
        return code >= kFirst && code < kFirst + kCount ? code - kFirst : '?' - kFirst;
    }

    QFont mFont;
    int mFontGeneration = -1;
    std::array<double, kCount> mAdvance{};
    std::array<bool, kCount> mPrepared{};
    std::array<QStaticText, kCount> mGlyph;
};

}  // namespace kvx
