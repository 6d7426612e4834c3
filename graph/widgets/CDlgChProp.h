#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "graph/widgets/TypedLengthLimit.h"
#include "types/ChannelView.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvx {

class Prompts;

// "Tulajdonságok": one channel's short name, comment, colour and probe. The
// probes offered: the fixed ones, "Egyedi" with gain, offset and unit fields,
// then the user's own probes given in `presets` (picking one fills the fields).
// The dialog edits copies; writeTo() puts them into the record after OK.
// The name has the focus when it opens. Typing stops at a field's length;
// longer texts (pasted) stop the OK with "Legfeljebb N karakter írható be." and
// the field focused. The colour chooser comes through the Prompts layer.
class CDlgChProp final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxChannelText = 3;
    static constexpr int kMaxShortName = 10;
    static constexpr int kMaxComment = 40;

    CDlgChProp(int channel, const ChannelView& record, Prompts* prompts, QWidget* parent = nullptr,
               std::vector<Probe> presets = {});

    std::uint32_t colour() const { return mColour; }
    // The probe chosen (a custom one from the fields as they read).
    Probe probe() const;
    QString shortName() const;
    QString comment() const;
    QLineEdit* channelField() const { return mChannelText; }
    QLineEdit* shortNameField() const { return mShortName; }
    QLineEdit* commentField() const { return mComment; }
    QComboBox* probeBox() const { return mProbe; }
    QLineEdit* gainField() const { return mGain; }
    QLineEdit* offsetField() const { return mOffset; }
    QLineEdit* unitField() const { return mUnit; }
    QPushButton* colourButton() const { return mChangeColour; }
    // Where the colour sample is painted, client pixels.
    QRect sampleRect() const { return QRect(QPoint(75, 57), QPoint(179, 76)); }

    void writeTo(ChannelView& record) const;
    // "Módosít": the chooser with the current colour; OK takes the choice.
    void changeColour();

public slots:
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // False (message shown, field focused) when the field's text is too long.
    bool checkLength(QLineEdit* field, int limit,
                     TypedLengthLimit::Measure measure = TypedLengthLimit::Measure::Characters);
    // False (message shown, field focused) when a custom probe's number does not read.
    bool checkNumber(QLineEdit* field);
    void probeChosen(int index);

    Prompts* mPrompts;
    std::uint32_t mColour;
    QLineEdit* mChannelText = nullptr;
    QLineEdit* mShortName = nullptr;
    QLineEdit* mComment = nullptr;
    QComboBox* mProbe = nullptr;
    QLineEdit* mGain = nullptr;
    QLineEdit* mOffset = nullptr;
    QLineEdit* mUnit = nullptr;
    std::vector<Probe> mPresets;
    QPushButton* mChangeColour = nullptr;
};

}  // namespace kvx
