#pragma once

#include <QDialog>

#include <optional>

#include "types/ChannelView.h"
#include "types/TriggerSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvx {

// "Trigger beállítások": enable, source channel, edge, mode, level and
// hold-off of a copy of the trigger record. Only the channels of the current
// channel mode are offered; a source outside them leaves the list without a
// selection, and OK then keeps it. The level is typed in the source's
// quantity and unit (its probe: volts, x10 applied, amperes, ...), the hold-off in milliseconds
// (0 to 10000), each with a decimal comma or point; OK only while both are
// numbers. A level left as it was shown keeps the record's exact value.
class CTriggerPropDlg final : public QDialog {
    Q_OBJECT

public:
    // The hold-off's largest value, in milliseconds.
    static constexpr double kMaxHoldOffMs = 10000.0;

    // `channels`: the channel records, for the probe of the source.
    CTriggerPropDlg(const TriggerSettings& settings, int channelCount, const ChannelViews& channels,
                    QWidget* parent = nullptr);

    // The record as OK leaves it (fields that are no numbers keep their values).
    TriggerSettings settings() const;

    QCheckBox* enableBox() const { return mEnable; }
    QComboBox* sourceBox() const { return mSource; }
    QRadioButton* risingButton() const { return mRising; }
    QRadioButton* fallingButton() const { return mFalling; }
    QComboBox* modeBox() const { return mMode; }
    QLineEdit* levelField() const { return mLevel; }
    QLabel* levelUnitLabel() const { return mLevelUnit; }
    QLineEdit* holdOffField() const { return mHoldOff; }
    QPushButton* okButton() const { return mOk; }

private:
    void check();
    int sourceIndex() const;
    // The level field's number as the source's input volts (through its probe).
    std::optional<double> typedLevel() const;

    TriggerSettings mSettings;
    ChannelViews mChannels;
    QCheckBox* mEnable = nullptr;
    QComboBox* mSource = nullptr;
    QRadioButton* mRising = nullptr;
    QRadioButton* mFalling = nullptr;
    QComboBox* mMode = nullptr;
    QLineEdit* mLevel = nullptr;
    QLabel* mLevelUnit = nullptr;
    QLineEdit* mHoldOff = nullptr;
    QPushButton* mOk = nullptr;
};

}  // namespace kvx
