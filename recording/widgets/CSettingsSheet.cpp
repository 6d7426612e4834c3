/*
 * Builds the modal settings dialog around the general page and its two buttons. OK runs accept(),
 * which pulls the page's field into its path before the dialog closes; Cancel goes straight to
 * QDialog::reject() and leaves the path member as it was.
 */
#include "recording/widgets/CSettingsSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "recording/widgets/CPageGeneralSettings.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

CSettingsSheet::CSettingsSheet(Prompts& prompts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("settingsSheet"));
    setWindowTitle(QStringLiteral("Beállítások"));
    // Set before DialogUnits, which scales the button sizes and margins from this font.
    setFont(programFont(kFontDialog, 80));
    setModal(true);
    const DialogUnits du(font());

    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("settingsTabs"));
    mGeneral = new CPageGeneralSettings(prompts, mTabs);
    mTabs->addTab(mGeneral, CPageGeneralSettings::caption());

    mOk = new QPushButton(QStringLiteral("OK"), this);
    mOk->setObjectName(QStringLiteral("settingsOk"));
    // Enter presses OK; the other button gives up autoDefault so that focus on it does not change
    // this.
    mOk->setDefault(true);
    mOk->setFixedSize(du.size(50, 14));
    connect(mOk, &QPushButton::clicked, this, &CSettingsSheet::accept);

    // The sheet's buttons speak the program's language, as the system's own would.
    mCancel = new QPushButton(QStringLiteral("Mégse"), this);
    mCancel->setObjectName(QStringLiteral("settingsCancel"));
    mCancel->setAutoDefault(false);
    mCancel->setFixedSize(du.size(50, 14));
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(du.x(4));
    buttons->addStretch(1);
    buttons->addWidget(mOk);
    buttons->addWidget(mCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(du.x(7), du.y(7), du.x(7), du.y(7));
    layout->setSpacing(du.y(7));
    layout->addWidget(mTabs);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The copy comes first because QDialog::accept() ends exec(), after which the caller reads path().
void CSettingsSheet::accept() {
    mGeneral->updateData(true);
    QDialog::accept();
}

}  // namespace kvx
