// main() of the widget tests: a QApplication on the offscreen platform, with
// Qt's Hungarian texts loaded as the program loads them. The user's
// configuration folder is a temporary one, so a window built with the real
// settings store neither reads nor changes the settings of whoever runs the
// tests (recent files, the temporary file's folder, Qt's dialog state).
// `--scale-factor=X` runs the tests on a screen of that device pixel ratio
// (QT_SCALE_FACTOR, which must be set before the application exists).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <string_view>

#include "ui/widgets/QtTranslation.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir configHome;
    if (configHome.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    constexpr std::string_view kScaleFactor = "--scale-factor=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with(kScaleFactor)) {
            const std::string_view factor = arg.substr(kScaleFactor.size());
            qputenv("QT_SCALE_FACTOR", QByteArray(factor.data(), static_cast<qsizetype>(factor.size())));
        }
    }
    QApplication app(argc, argv);
    // Dialogs under test speak Hungarian, as in the program.
    kvx::installQtTranslation(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
