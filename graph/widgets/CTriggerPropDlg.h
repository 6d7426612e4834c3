#pragma once

#include <QDialog>

#include "types/TriggerSettings.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kvx {

// "Trigger beállítások": enable, source channel and edge of a copy of the
// trigger record. Only the channels of the current channel mode are offered;
// a source outside them leaves the list without a selection, and OK then
// keeps it. Level and raw level pass through unchanged.
class CTriggerPropDlg final : public QDialog {
    Q_OBJECT

public:
    CTriggerPropDlg(const TriggerSettings& settings, int channelCount, QWidget* parent = nullptr);

    // The record as OK leaves it.
    TriggerSettings settings() const;

    QCheckBox* enableBox() const { return mEnable; }
    QComboBox* sourceBox() const { return mSource; }
    QRadioButton* risingButton() const { return mRising; }
    QRadioButton* fallingButton() const { return mFalling; }

private:
    TriggerSettings mSettings;
    QCheckBox* mEnable = nullptr;
    QComboBox* mSource = nullptr;
    QRadioButton* mRising = nullptr;
    QRadioButton* mFalling = nullptr;
};

}  // namespace kvx
