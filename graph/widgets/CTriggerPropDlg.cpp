/*
 * Fills the trigger dialog's widgets from a copy of the trigger settings and reads them back into
 * a new record. The level passes through the source channel's probe both ways: input volts become
 * the shown quantity in the constructor, and typedLevel() turns the typed number back into volts.
 * Edits of the level, the hold-off or the source run check(), which sets the unit label and
 * enables OK. Nothing is written to the caller's record: after OK the caller asks settings() for
 * the result.
 */
#include "graph/widgets/CTriggerPropDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "graph/TriggerMarkers.h"
#include "ui/widgets/DecimalText.h"

namespace kvx {

namespace {
// In the order of TriggerMode's values.
constexpr const char* kModeNames[] = {"Automatikus", "Normál", "Egyszeri"};
constexpr int kLevelDecimals = 3;
constexpr int kHoldOffDecimals = 3;

// Gives nothing for text that is no number or lies outside 0 to kMaxHoldOffMs, both ends allowed.
// check() and settings() share it, so the OK button and the result follow the same limits.
std::optional<double> holdOffMsOf(const QString& text) {
    const std::optional<double> ms = decimalNumber(text);
    if (!ms || *ms < 0.0 || *ms > CTriggerPropDlg::kMaxHoldOffMs) return std::nullopt;
    return ms;
}
}  // namespace

// The order matters: sourceIndex() reads mSource, so the list is filled before the level is
// converted, and check() writes to mLevelUnit and mOk, so both exist before it is connected and
// called.
CTriggerPropDlg::CTriggerPropDlg(const TriggerSettings& settings, int channelCount, const ChannelViews& channels,
                                 QWidget* parent)
    : QDialog(parent), mSettings(settings), mChannels(channels) {
    setObjectName(QStringLiteral("triggerDialog"));
    setWindowTitle(QStringLiteral("Trigger beállítások"));

    mEnable = new QCheckBox(QStringLiteral("Trigger engedélyezése"), this);
    mEnable->setObjectName(QStringLiteral("enable"));
    mEnable->setChecked(settings.enabled);

    mSource = new QComboBox(this);
    mSource->setObjectName(QStringLiteral("source"));
    // At least CH1 is offered: a count of 0 gives one entry, a count of 12 gives eight.
    const int count = std::clamp(channelCount, 1, 8);
    for (int k = 1; k <= count; ++k) mSource->addItem(QStringLiteral("CH%1").arg(k));
    // With four channels offered, source 2 selects CH3, while source 5 gives -1, no selection, and
    // sourceIndex() then falls back on the record.
    mSource->setCurrentIndex(settings.source >= 0 && settings.source < count ? settings.source : -1);

    mRising = new QRadioButton(QStringLiteral("Felfutó"), this);
    mRising->setObjectName(QStringLiteral("rising"));
    mFalling = new QRadioButton(QStringLiteral("Lefutó"), this);
    mFalling->setObjectName(QStringLiteral("falling"));
    auto* edges = new QButtonGroup(this);
    edges->addButton(mRising);
    edges->addButton(mFalling);
    (settings.edge == TriggerEdge::Rising ? mRising : mFalling)->setChecked(true);

    mMode = new QComboBox(this);
    mMode->setObjectName(QStringLiteral("mode"));
    for (const char* name : kModeNames) mMode->addItem(QString::fromUtf8(name));
    // The enum value serves as the list index, so kModeNames must keep its order; a value outside
    // 0 to 2 is brought to the nearest entry.
    mMode->setCurrentIndex(std::clamp(static_cast<int>(settings.mode), 0, 2));

    const Probe probe = probeOf(mChannels[static_cast<std::size_t>(sourceIndex())]);
    // Text given to the constructor leaves isModified() false, which is how settings() later tells
    // a typed level from the one shown here.
    mLevel = new QLineEdit(decimalText(probe.value(settings.level), kLevelDecimals), this);
    mLevel->setObjectName(QStringLiteral("level"));
    mHoldOff = new QLineEdit(decimalText(settings.holdOffUs / 1000.0, kHoldOffDecimals), this);
    mHoldOff->setObjectName(QStringLiteral("holdOff"));
    mHoldOff->setToolTip(QStringLiteral("Egy trigger után ennyi ideig a további élek nem indítanak"));

    auto* grid = new QGridLayout;
    grid->addWidget(mEnable, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Trigger forrás:"), this), 1, 0);
    grid->addWidget(mSource, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Triggerelési él:"), this), 2, 0);
    grid->addWidget(mRising, 2, 1, 1, 2);
    grid->addWidget(mFalling, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trigger mód:"), this), 4, 0);
    grid->addWidget(mMode, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trigger szint:"), this), 5, 0);
    grid->addWidget(mLevel, 5, 1);
    mLevelUnit = new QLabel(this);
    mLevelUnit->setObjectName(QStringLiteral("levelUnit"));
    grid->addWidget(mLevelUnit, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tartási idő:"), this), 6, 0);
    grid->addWidget(mHoldOff, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), this), 6, 2);

    auto* buttons = new QDialogButtonBox(this);
    mOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    mOk->setObjectName(QStringLiteral("ok"));
    mOk->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textChanged also comes when code sets the text, not only when the user types.
    connect(mLevel, &QLineEdit::textChanged, this, &CTriggerPropDlg::check);
    connect(mHoldOff, &QLineEdit::textChanged, this, &CTriggerPropDlg::check);
    connect(mSource, &QComboBox::currentIndexChanged, this, &CTriggerPropDlg::check);
    // The starting values were set before the connections, so the unit and the OK button are
    // brought up to date by hand once.
    check();

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(buttons);
}

// The selected entry, or the record's own source when nothing is selected. The clamp keeps the
// result usable as a channel index: a recorded source of 6 stays 6, one of 12 becomes 7.
int CTriggerPropDlg::sourceIndex() const {
    if (mSource->currentIndex() >= 0) return mSource->currentIndex();
    return std::clamp(mSettings.source, 0, 7);
}

// Empty when the field holds no number. The probe is looked up at each call, so the same text can
// mean other input volts after the source has changed.
std::optional<double> CTriggerPropDlg::typedLevel() const {
    const std::optional<double> shown = decimalNumber(mLevel->text());
    if (!shown) return std::nullopt;
    return probeOf(mChannels[static_cast<std::size_t>(sourceIndex())]).inputVolts(*shown);
}

// A changed source keeps the typed number and changes only the unit beside it.
void CTriggerPropDlg::check() {
    const Probe probe = probeOf(mChannels[static_cast<std::size_t>(sourceIndex())]);
    mLevelUnit->setText(QString::fromUtf8(probe.unitText().data(), static_cast<qsizetype>(probe.unitText().size())));
    mOk->setEnabled(typedLevel().has_value() && holdOffMsOf(mHoldOff->text()).has_value());
}

// Starts from the record given to the constructor, so fields without a widget come back unchanged.
TriggerSettings CTriggerPropDlg::settings() const {
    TriggerSettings result = mSettings;
    result.enabled = mEnable->isChecked();
    result.source = sourceIndex();
    result.edge = mRising->isChecked() ? TriggerEdge::Rising : TriggerEdge::Falling;
    result.mode = static_cast<TriggerMode>(std::clamp(mMode->currentIndex(), 0, 2));
    // The shown text is rounded: unless it was typed, the record's level stays.
    if (mLevel->isModified()) {
        // The level and its raw form describe the same threshold, so they are replaced together or
        // not at all.
        if (const std::optional<double> volts = typedLevel()) {
            result.level = *volts;
            result.rawLevel = trigger::rawLevelOf(result.level);
        }
    }
    // Milliseconds become whole microseconds: 2.5 gives 2500, and the largest, 10000, gives
    // 10000000, well within 32 bits. Rounding is needed since a product such as 1.005 * 1000 can
    // fall just under 1005 and would be cut to 1004.
    if (mHoldOff->isModified())
        if (const std::optional<double> ms = holdOffMsOf(mHoldOff->text()))
            result.holdOffUs = static_cast<std::uint32_t>(std::llround(*ms * 1000.0));
    return result;
}

}  // namespace kvx
