/*
 * Builds a fixed-size modal-style box with an icon, the product line, a version line and an OK
 * button, then fills in the version from a program file. The constructor creates and places the
 * widgets, and initDialog() runs last because it writes to the version label and moves the focus
 * to OK.
 */
#include "ui/widgets/CAboutDlg.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/ProductInfo.h"
#include "ui/VersionInfoReader.h"
#include "ui/widgets/DialogUnits.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

CAboutDlg::CAboutDlg(QWidget* parent, QString programFile) : QDialog(parent), mProgramFile(std::move(programFile)) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("KVX-4100 Data Logger"));
    setFont(programFont(kFontDialog, 80));
    // The dialog units are taken from the font, so setFont() has to come first or the whole layout
    // is scaled for another font.
    const DialogUnits du(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setGeometry(du.rect(6, 6, 21, 20));
    // The icon is square and fits the label's shorter side, but is never asked for larger than 32
    // pixels.
    const int iconSide = qMin(icon->width(), icon->height()) < 32 ? qMin(icon->width(), icon->height()) : 32;
    icon->setPixmap(QIcon(QStringLiteral(":/kvx/icons/program.svg")).pixmap(iconSide, iconSide));

    auto* product = new QLabel(this);
    product->setObjectName(QStringLiteral("aboutProduct"));
    product->setTextFormat(Qt::PlainText);
    product->setText(QString::fromUtf8(product::kCompanyName) + QLatin1Char(' ') + QString::fromUtf8(product::kName));
    product->setGeometry(du.rect(48, 6, 127, 8));

    // Placeholder text that initDialog() replaces before the constructor returns.
    mVersionLabel = new QLabel(QStringLiteral("Verzió 0.0.0.0"), this);
    mVersionLabel->setObjectName(QStringLiteral("aboutVersion"));
    mVersionLabel->setTextFormat(Qt::PlainText);
    mVersionLabel->setGeometry(du.rect(54, 18, 114, 8));

    auto* owner = new QLabel(this);
    owner->setObjectName(QStringLiteral("aboutOwner"));
    owner->setTextFormat(Qt::PlainText);
    owner->setText(QString::fromUtf8(product::kLegalCopyright));
    owner->setGeometry(du.rect(48, 30, 119, 8));

    mOk = new QPushButton(QStringLiteral("OK"), this);
    mOk->setObjectName(QStringLiteral("aboutOk"));
    mOk->setGeometry(du.rect(79, 51, 50, 16));
    mOk->setDefault(true);
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.size(207, 74));
    initDialog();
}

void CAboutDlg::initDialog() {
    const QString file = mProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : mProgramFile;
    VersionInfoReader reader;
    // The result is not checked: after a failed load the reader holds nothing, GetProductVersion()
    // is empty and the label shows only the word "Verzió".
    reader.Load(file.toStdString());
    mVersionText = QStringLiteral("Verzió ") + QString::fromStdString(reader.GetProductVersion());
    mVersionLabel->setText(mVersionText);
    reader.Release();
    mOk->setFocus();
}

}  // namespace kvx
