#pragma once

#include <QPushButton>

#include "obd/widgets/PanelIconButton.h"

namespace kvx {

// A plain push button that keeps the decoration it was given (icon number,
// placement) and shows the hint as its tool tip; it draws no image.
class PlainIconButton final : public QPushButton {
    Q_OBJECT

public:
    PlainIconButton(const QString& caption, const IconButtonLook& look, QWidget* parent);

    int iconId() const { return mIconId; }
    void setIconId(int iconId) { mIconId = iconId; }
    ImagePlacement placement() const { return mPlacement; }

private:
    int mIconId;
    ImagePlacement mPlacement;
};

}  // namespace kvx
