#pragma once

#include <QString>

#include "ui/widgets/CIconButton.h"

namespace kvx {

// How the control panel decorates one button: the icon resource number
// (buttonicon::), where the image goes (CIconButton::Placement), and the hint
// shown on hovering.
struct IconButtonLook {
    int iconId = 0;
    int placement = CIconButton::kIconLeft;
    QString hint;
};

// The control panel's owner-drawn buttons: raised, with one icon (no second
// one for hovering) and an active hint. The button keeps the number of the
// icon it shows, so a caller can ask which one it is.
CIconButton* makeIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent);
// Shows icon `iconId` from now on; nothing changes when it already does.
void setIconButtonIcon(CIconButton* button, int iconId);
// The icon resource number a button shows (0 for a button not made here).
int iconButtonIcon(const QPushButton* button);

}  // namespace kvx
