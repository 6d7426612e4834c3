#pragma once

#include <QDialog>
#include <QString>

#include "types/MathChannel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kvx {

class CGraphWnd;
class GraphSource;
class Prompts;
class SettingsStore;

// "Matematikai csatorna": the math channel's definition. Whether it is shown,
// the operation, its sources among the channels of the current mode (B off
// for −A and |A|), its name, colour, quantity per division, zero line (in
// divisions above the plot's centre) and own unit (empty: the sources' unit,
// shown as the field's placeholder). Until the user types a scale, it follows
// the operation and the sources (mathScaleFromSources). The first time, the
// definition offered is firstMathChannel's. OK checks the fields (messages
// through Prompts, the field focused), gives the definition to the model,
// keeps it in the settings and has the graph filled again; Cancel changes
// nothing. A source the current mode lacks is offered as it is, so OK keeps
// it (the fill then gives it gaps). `model` is the graph's source (GraphModel).
class CMathChannelDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kZeroLineDivisions = 4;  // the plot's half height

    // `settings` null: the definition is not kept; `prompts` null: no colour chooser, no messages.
    CMathChannelDlg(GraphSource& model, CGraphWnd& graph, SettingsStore* settings = nullptr,
                    Prompts* prompts = nullptr, QWidget* parent = nullptr);

    // The definition as the fields read (meaningful once they pass OK's checks).
    MathChannel definition() const;
    // "Módosít": the chooser with the current colour; OK takes the choice.
    void changeColour();

    QCheckBox* enabledBox() const { return mEnabled; }
    QComboBox* operationBox() const { return mOperation; }
    QComboBox* sourceABox() const { return mSourceA; }
    QComboBox* sourceBBox() const { return mSourceB; }
    QLineEdit* nameField() const { return mName; }
    QPushButton* colourButton() const { return mChangeColour; }
    QLineEdit* scaleField() const { return mScale; }
    QLineEdit* zeroField() const { return mZero; }
    QLineEdit* unitField() const { return mUnit; }
    // The unit after the scale ("W/div").
    QString scaleUnitText() const;

public slots:
    void accept() override;

private:
    void fillSources(QComboBox* box, std::uint8_t current);
    // The operation or a source changed: B, the scale (until typed), the unit's placeholder.
    void sourcesChanged();
    void showColour();
    void showScaleUnit();
    QString sourcesUnit() const;
    // False (message shown, field focused) when the check fails.
    bool refuse(QLineEdit* field, const char* message);
    bool checkBytes(QLineEdit* field, int limit, const char* message);

    GraphSource& mModel;
    CGraphWnd& mGraph;
    SettingsStore* mSettings;
    Prompts* mPrompts;
    MathChannel mMath;  // what the dialog opened with, the colour as chosen
    // The fields' texts as the dialog showed them: untouched, the exact values stay.
    QString mShownScale;
    QString mShownZero;
    bool mScaleTyped = false;
    QCheckBox* mEnabled = nullptr;
    QComboBox* mOperation = nullptr;
    QComboBox* mSourceA = nullptr;
    QComboBox* mSourceB = nullptr;
    QLineEdit* mName = nullptr;
    QLabel* mColourSample = nullptr;
    QPushButton* mChangeColour = nullptr;
    QLineEdit* mScale = nullptr;
    QLabel* mScaleUnit = nullptr;
    QLineEdit* mZero = nullptr;
    QLineEdit* mUnit = nullptr;
};

}  // namespace kvx
