#include "app/widgets/ExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvx {

ExportDialog::ExportDialog(bool cursorsShown, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Exportálás"));
    mFormat = new QComboBox;
    mFormat->setObjectName(QStringLiteral("exportFormat"));
    mFormat->addItem(QStringLiteral("CSV (*.csv)"), static_cast<int>(cli::ExportFormat::csv));
    mFormat->addItem(QStringLiteral("sigrok munkamenet (*.sr)"), static_cast<int>(cli::ExportFormat::sigrok));

    auto* span = new QGroupBox(QStringLiteral("Tartomány"));
    mWhole = new QRadioButton(QStringLiteral("Teljes fájl"));
    mScreen = new QRadioButton(QStringLiteral("Képernyő"));
    mCursors = new QRadioButton(QStringLiteral("Kurzorok között"));
    mCursors->setEnabled(cursorsShown);
    mWhole->setChecked(true);
    auto* spanLayout = new QVBoxLayout(span);
    for (QRadioButton* button : {mWhole, mScreen, mCursors}) spanLayout->addWidget(button);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Exportálás…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégse"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Formátum:"), mFormat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(span);
    layout->addWidget(buttons);
}

ExportChoice ExportDialog::choice() const {
    ExportChoice choice;
    choice.format = static_cast<cli::ExportFormat>(mFormat->currentData().toInt());
    choice.span = mCursors->isChecked()  ? ExportSpan::betweenCursors
                  : mScreen->isChecked() ? ExportSpan::screen
                                         : ExportSpan::wholeFile;
    return choice;
}

}  // namespace kvx
