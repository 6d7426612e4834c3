#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace kvx {

// Converts dialog-template units to pixels for a dialog font: one horizontal unit
// is a quarter of the font's average character width, one vertical unit an
// eighth of its height. Every dialog laid out from a template uses this.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& dialogFont);

    int x(int units) const;
    int y(int units) const;
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;

    int baseWidth() const { return mBaseWidth; }
    int baseHeight() const { return mBaseHeight; }

private:
    int mBaseWidth;   // average character width in pixels
    int mBaseHeight;  // character height in pixels
};

}  // namespace kvx
