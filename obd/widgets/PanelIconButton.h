#pragma once

#include <QPushButton>
#include <QString>

namespace kvx {

// Where a decorated button draws its image, as the panel's decoration table says.
enum class ImagePlacement { LeftOfCaption = 0, AboveCaption = 1, RightOfCaption = 2 };

// How the control panel decorates one button: the icon resource number, where
// the image goes, and the hint shown on hovering.
struct IconButtonLook {
    int iconId = 0;
    ImagePlacement placement = ImagePlacement::LeftOfCaption;
    QString hint;
};

// The control panel's buttons are made and re-iconed only through these two
// functions, so the owner-drawn icon button can take the place of the plain
// button here alone.
QPushButton* makeIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent);
void setIconButtonIcon(QPushButton* button, int iconId);
// The icon resource number a button shows (0 for a button not made here).
int iconButtonIcon(const QPushButton* button);

}  // namespace kvx
