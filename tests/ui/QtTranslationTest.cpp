/*
 * Installs Qt's own Hungarian translation and checks that the standard message box buttons show
 * it; skipped where the translation file is not installed.
 */
#include "ui/widgets/QtTranslation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

namespace kvx {
namespace {

// Qt marks a shortcut letter with '&', so "&Igen" has to compare equal to "Igen".
QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

TEST(QtTranslation, StandardButtonsReadHungarian) {
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_hu.qm"));
    if (!QFile::exists(file)) {
        GTEST_SKIP() << file.toStdString() << " is missing (Debian package qt6-translations-l10n)";
    }
    // Installed before the box is built, so that its buttons find their texts with the translator
    // already in place.
    ASSERT_TRUE(installQtTranslation(*qApp));

    QMessageBox box(QMessageBox::Question, QStringLiteral("KVX-4100"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, const char*> expected[] = {
        {QMessageBox::Yes, "Igen"}, {QMessageBox::No, "Nem"}, {QMessageBox::Cancel, "Mégse"}};
    for (const auto& [button, text] : expected) {
        ASSERT_NE(box.button(button), nullptr) << text;
        EXPECT_EQ(withoutMnemonic(box.button(button)->text()), QString::fromUtf8(text));
    }
}

}  // namespace
}  // namespace kvx
