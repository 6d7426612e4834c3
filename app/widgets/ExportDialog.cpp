/*
 * Lets the user pick an export format, a part of the recording and, when offered, the math column.
 * The constructor fills the format list from one table, and choice() maps the selected entry back
 * through that same table. Nothing is exported here: the buttons just accept or reject the dialog,
 * and choice() reads the widgets as they stand when it is called.
 */
#include "app/widgets/ExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstddef>
#include <iterator>

namespace kvx {

namespace {

// The formats offered, in the list's order; an item's data is its index here.
struct FormatItem {
    const char* label;
    cli::ExportFormat format;
    cli::CsvDialect dialect;
};
// Two rows share the csv format and differ only in dialect, so a format alone does not identify a
// row.
constexpr FormatItem kFormatItems[] = {
    {"CSV (*.csv)", cli::ExportFormat::csv, cli::CsvDialect::standard},
    {"Excel (pontosvessző, tizedesvessző)", cli::ExportFormat::csv, cli::CsvDialect::spreadsheet},
    {"sigrok munkamenet (*.sr)", cli::ExportFormat::sigrok, cli::CsvDialect::standard},
};

}  // namespace

ExportDialog::ExportDialog(bool cursorsShown, bool mathOffered, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Exportálás"));
    mFormat = new QComboBox;
    mFormat->setObjectName(QStringLiteral("exportFormat"));
    for (std::size_t k = 0; k < std::size(kFormatItems); ++k)
        mFormat->addItem(QString::fromUtf8(kFormatItems[k].label), static_cast<int>(k));

    auto* span = new QGroupBox(QStringLiteral("Tartomány"));
    mWhole = new QRadioButton(QStringLiteral("Teljes fájl"));
    mScreen = new QRadioButton(QStringLiteral("Képernyő"));
    mCursors = new QRadioButton(QStringLiteral("Kurzorok között"));
    // Stays visible but greyed out without cursors, so the user cannot pick a range that has no
    // ends.
    mCursors->setEnabled(cursorsShown);
    mWhole->setChecked(true);
    auto* spanLayout = new QVBoxLayout(span);
    // The layout already sits on the group box, so adding the buttons makes them its children;
    // sharing one parent is what makes them mutually exclusive.
    for (QRadioButton* button : {mWhole, mScreen, mCursors}) spanLayout->addWidget(button);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Exportálás…"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Mégse"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Formátum:"), mFormat);
    if (mathOffered) {
        // Created only when offered; choice() takes a null pointer as math off.
        mMath = new QCheckBox(QStringLiteral("Matematikai csatorna"));
        mMath->setObjectName(QStringLiteral("exportMath"));
        mMath->setChecked(true);
        form->addRow(mMath);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(span);
    layout->addWidget(buttons);
}

ExportChoice ExportDialog::choice() const {
    ExportChoice choice;
    // The second entry carries 1, for example, which gives csv with the spreadsheet dialect.
    const FormatItem& item = kFormatItems[static_cast<std::size_t>(mFormat->currentData().toInt())];
    choice.format = item.format;
    choice.csvDialect = item.dialect;
    choice.math = mMath != nullptr && mMath->isChecked();
    // Whole file is the fallback when neither other button is checked.
    choice.span = mCursors->isChecked()  ? ExportSpan::betweenCursors
                  : mScreen->isChecked() ? ExportSpan::screen
                                         : ExportSpan::wholeFile;
    return choice;
}

}  // namespace kvx
