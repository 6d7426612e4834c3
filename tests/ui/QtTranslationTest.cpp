/*
 * Checks that Qt's own texts appear in Hungarian, first on message box buttons, then in the file
 * dialog's list. Both tests install the translation on the running application before building the
 * widget they read. The file dialog test works on a real temporary folder with one subfolder and
 * one file, and has to wait for the model to list them.
 */
#include "ui/widgets/QtTranslation.h"

#include <gtest/gtest.h>

#include "platform/widgets/FileDialogColumns.h"
#include "support/widgets/EventWaits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

namespace kvx {
namespace {

// Button texts may carry an & that marks the shortcut letter, and its place is not what is tested
// here.
QString withoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

TEST(QtTranslation, StandardButtonsReadHungarian) {
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_hu.qm"));
    if (!QFile::exists(file)) {
        // The translation file comes with the system's Qt packages, so its absence skips the test
        // instead of failing it.
        GTEST_SKIP() << file.toStdString() << " is missing (Debian package qt6-translations-l10n)";
    }
    ASSERT_TRUE(installQtTranslation(*qApp));

    QMessageBox box(QMessageBox::Question, QStringLiteral("KVX-4100"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const std::pair<QMessageBox::StandardButton, const char*> expected[] = {
        {QMessageBox::Yes, "Igen"}, {QMessageBox::No, "Nem"}, {QMessageBox::Cancel, "Mégse"}};
    for (const auto& [button, text] : expected) {
        // Stops the test on a missing button, since the next line dereferences it.
        ASSERT_NE(box.button(button), nullptr) << text;
        EXPECT_EQ(withoutMnemonic(box.button(button)->text()), QString::fromUtf8(text));
    }
}

// The list of Qt's file dialog: folder type, size and date in Hungarian, and the
// date column wide enough for the whole date.
TEST(QtTranslation, FileDialogColumnsReadHungarianAndWhole) {
    // The result is not checked: this test has no skip, so its column checks run either way.
    installQtTranslation(*qApp);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("mérések")));
    QFile file(QDir(folder.path()).filePath(QStringLiteral("a.VNdat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A known size lets the expected text be computed with the Hungarian locale below.
    file.write(QByteArray(2048, 'x'));
    file.close();

    QFileDialog dialog(nullptr, QStringLiteral("Megnyitás"), folder.path());
    FileDialogColumns::applyTo(dialog);
    dialog.show();
    // Found by the object name Qt's own dialog gives its detail list; the assertion stops the test
    // if there is no such view.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    // The file system model fills in asynchronously, so the rows may not be there right after
    // show().
    ASSERT_TRUE(test::waitFor([&] { return model->rowCount(list->rootIndex()) == 2; }));
    QApplication::processEvents();
    for (int row = 0; row < 2; ++row) {
        const auto cell = [&](int column) { return model->index(row, column, list->rootIndex()).data().toString(); };
        SCOPED_TRACE(cell(FileDialogColumns::kName).toStdString());
        // Rows are told apart by name, so the test does not depend on the sort order.
        if (cell(FileDialogColumns::kName) == QStringLiteral("mérések")) {
            EXPECT_EQ(cell(FileDialogColumns::kType), QStringLiteral("Mappa"));
            EXPECT_EQ(cell(FileDialogColumns::kSize), QString());
        } else {
            EXPECT_EQ(cell(FileDialogColumns::kSize), QLocale(QLocale::Hungarian).formattedDataSize(2048));
            EXPECT_FALSE(cell(FileDialogColumns::kSize).contains(QStringLiteral("byte")));
        }
        // Hungarian dates begin with the year.
        const QString modified = cell(FileDialogColumns::kModified);
        EXPECT_TRUE(modified.startsWith(QString::number(QDate::currentDate().year()))) << modified.toStdString();
        const QFontMetrics metrics(list->font());
        // A section narrower than the text would cut the date short.
        EXPECT_GE(list->header()->sectionSize(FileDialogColumns::kModified), metrics.horizontalAdvance(modified))
            << modified.toStdString();
    }
    // Saves a picture of the dialog only when the variable names a folder; whether saving works
    // does not affect the result.
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        dialog.grab().save(QDir(dir).filePath(QStringLiteral("file-dialog.png")));
}

}  // namespace
}  // namespace kvx
