#include "obd/widgets/PanelIconButton.h"

#include "obd/widgets/PlainIconButton.h"

namespace kvx {

PlainIconButton::PlainIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent)
    : QPushButton(caption, parent), mIconId(look.iconId), mPlacement(look.placement) {
    setToolTip(look.hint);
}

QPushButton* makeIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent) {
    return new PlainIconButton(caption, look, parent);
}

void setIconButtonIcon(QPushButton* button, int iconId) {
    if (auto* plain = qobject_cast<PlainIconButton*>(button)) plain->setIconId(iconId);
}

int iconButtonIcon(const QPushButton* button) {
    const auto* plain = qobject_cast<const PlainIconButton*>(button);
    return plain ? plain->iconId() : 0;
}

}  // namespace kvx
