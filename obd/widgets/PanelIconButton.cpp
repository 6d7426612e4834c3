#include "obd/widgets/PanelIconButton.h"

#include <QVariant>

namespace kvx {

namespace {
// The icon number lives on the button itself: CIconButton keeps only the images.
constexpr const char* kIconIdProperty = "kvxIconId";
}  // namespace

CIconButton* makeIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent) {
    auto* button = new CIconButton(caption, parent);
    button->SetFlatLook(false, false);
    button->SetImagePlacement(look.placement, false);
    setIconButtonIcon(button, look.iconId);
    button->SetHint(look.hint, true);
    return button;
}

void setIconButtonIcon(CIconButton* button, int iconId) {
    if (iconButtonIcon(button) == iconId) return;  // the MIL refresh comes with every control change
    button->setProperty(kIconIdProperty, iconId);
    (void)button->SetIconPair(iconId, CIconButton::kNoIcon);
    button->update();
}

int iconButtonIcon(const QPushButton* button) {
    const QVariant id = button->property(kIconIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

}  // namespace kvx
