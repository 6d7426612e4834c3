// main() of the widget tests: a QApplication on the offscreen platform, with
// Qt's Hungarian texts loaded as the program loads them. The user's
// configuration folder is a temporary one, so a window built with the real
// settings store neither reads nor changes the settings of whoever runs the
// tests (recent files, the temporary file's folder, Qt's dialog state).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/widgets/QtTranslation.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir configHome;
    if (configHome.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QApplication app(argc, argv);
    // Dialogs under test speak Hungarian, as in the program.
    kvx::installQtTranslation(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
