/*
 * Shows the temporary file's path and lets the user move it to another folder. mPath holds the
 * whole path, while the edit field shows a copy that may be shortened, so callers read path() and
 * not the field. setPath() leaves the field alone; showEvent() and onBrowse() bring it up to date
 * through updateData(false).
 */
#include "recording/widgets/CPageGeneralSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "recording/CFolderDialog.h"
#include "recording/TempFilePath.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

QLabel* staticText(const QString& text, const QRect& geometry, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps Qt from guessing that a label holds markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

CPageGeneralSettings::CPageGeneralSettings(Prompts& prompts, QWidget* parent) : QWidget(parent), mPrompts(prompts) {
    setObjectName(QStringLiteral("generalSettingsPage"));
    // The font comes before DialogUnits, which turns the units below into pixels by this font.
    setFont(programFont(kFontDialog, 80));
    const DialogUnits du(font());

    staticText(QStringLiteral("Az átmeneti fájl helye:"), du.rect(7, 18, 90, 8), QStringLiteral("tempFileLabel"),
               this);

    mPathEdit = new QLineEdit(this);
    mPathEdit->setObjectName(QStringLiteral("tempFilePathEdit"));
    mPathEdit->setProperty("controlId", kPathEditId);
    mPathEdit->setReadOnly(true);
    mPathEdit->setFrame(true);
    mPathEdit->setGeometry(du.rect(7, 30, 161, 14));

    mBrowse = new QPushButton(QStringLiteral("..."), this);
    mBrowse->setObjectName(QStringLiteral("browseFolderButton"));
    mBrowse->setProperty("controlId", kBrowseButtonId);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could open the
    // folder chooser instead of pressing OK.
    mBrowse->setAutoDefault(false);
    mBrowse->setGeometry(du.rect(171, 30, 17, 14));
    connect(mBrowse, &QPushButton::clicked, this, &CPageGeneralSettings::onBrowse);

    auto* hint = staticText(QStringLiteral("Rögzítés közben ebbe a fájlba dolgozik a program.\n"
                                           "Lehetőleg arra a meghajtóra helyezze, ahol a legtöbb szabad hely van "
                                           "és ahol a végleges mentéseket fogja tárolni."),
                            du.rect(7, 47, 181, 39), QStringLiteral("tempFileHint"), this);
    hint->setWordWrap(true);

    setFixedSize(du.size(kWidthUnits, kHeightUnits));
}

QString CPageGeneralSettings::caption() { return QStringLiteral("Általános"); }

void CPageGeneralSettings::updateData(bool saveAndValidate) {
    // The field is read-only: the path is only ever the page's, never read back.
    if (saveAndValidate) return;
    // A path wider than the field loses its middle, so both the folder it starts
    // in and the file name stay in sight; the tool tip holds it whole.
    const QMargins margins = mPathEdit->textMargins();
    // A field 300 pixels wide inside its frame, without text margins, leaves 292 for the text.
    const int room = mPathEdit->contentsRect().width() - margins.left() - margins.right() - 8;
    mPathEdit->setText(mPathEdit->fontMetrics().elidedText(mPath, Qt::ElideMiddle, room));
    // setText() puts the cursor at the end; moving it back keeps the start of the path in view.
    mPathEdit->setCursorPosition(0);
    mPathEdit->setToolTip(mPath);
}

void CPageGeneralSettings::showEvent(QShowEvent* event) {
    // A path set before the sheet opens reaches the field here, shortened to the field's present
    // width.
    updateData(false);
    QWidget::showEvent(event);
}

void CPageGeneralSettings::onBrowse() {
    updateData(true);
    CFolderDialog chooser("Válasszon könyvtárat", initialFolderOf(mPath.toStdString()), mPrompts,
                          CFolderDialog::kFileSystemFoldersOnly);
    // Cancel leaves mPath as it was. After OK only the folder counts: "/data" gives
    // "/data/KVXTemp.VNdat", whatever file name the old path had.
    if (chooser.doModal() == CFolderDialog::kOk)
        mPath = QString::fromStdString(pathInChosenFolder(chooser.resultFolder()));
    updateData(false);
}

}  // namespace kvx
