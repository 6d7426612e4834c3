/*
 * Builds a form from a trigger record and reads it back into a new one. The constructor copies the
 * record and sets the widgets from it; settings() lays the widgets' state over that copy. It does
 * not look at how the dialog ended, so the caller has to check for acceptance before using the
 * result.
 */
#include "graph/widgets/CTriggerPropDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kvx {

CTriggerPropDlg::CTriggerPropDlg(const TriggerSettings& settings, int channelCount, QWidget* parent)
    : QDialog(parent), mSettings(settings) {
    setObjectName(QStringLiteral("triggerDialog"));
    setWindowTitle(QStringLiteral("Trigger beállítások"));

    mEnable = new QCheckBox(QStringLiteral("Trigger engedélyezése"), this);
    mEnable->setObjectName(QStringLiteral("enable"));
    mEnable->setChecked(settings.enabled);

    mSource = new QComboBox(this);
    mSource->setObjectName(QStringLiteral("source"));
    // Keeps the list between one and eight entries: a count of 0 gives CH1 alone, 12 gives CH1 to
    // CH8.
    const int count = std::clamp(channelCount, 1, 8);
    for (int k = 1; k <= count; ++k) mSource->addItem(QStringLiteral("CH%1").arg(k));
    // Sources count from 0, so source 2 shows CH3. The -1 has to be set explicitly, because Qt
    // selects the first entry when it is added to an empty combo box.
    mSource->setCurrentIndex(settings.source >= 0 && settings.source < count ? settings.source : -1);

    mRising = new QRadioButton(QStringLiteral("Felfutó"), this);
    mRising->setObjectName(QStringLiteral("rising"));
    mFalling = new QRadioButton(QStringLiteral("Lefutó"), this);
    mFalling->setObjectName(QStringLiteral("falling"));
    auto* edges = new QButtonGroup(this);
    edges->addButton(mRising);
    edges->addButton(mFalling);
    (settings.edge == TriggerEdge::Rising ? mRising : mFalling)->setChecked(true);

    auto* grid = new QGridLayout;
    grid->addWidget(mEnable, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Trigger forrás:"), this), 1, 0);
    grid->addWidget(mSource, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Triggerelési él:"), this), 2, 0);
    grid->addWidget(mRising, 2, 1);
    grid->addWidget(mFalling, 3, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(buttons);
}

TriggerSettings CTriggerPropDlg::settings() const {
    TriggerSettings result = mSettings;
    result.enabled = mEnable->isChecked();
    // No selection reads as -1, which must not reach the record: with four channels and a stored
    // source of 5, the 5 stays until the user picks an entry.
    if (mSource->currentIndex() >= 0) result.source = mSource->currentIndex();
    result.edge = mRising->isChecked() ? TriggerEdge::Rising : TriggerEdge::Falling;
    return result;
}

}  // namespace kvx
