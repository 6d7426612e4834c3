// main() of the widget tests: a QApplication on the offscreen platform, with
// Qt's Hungarian texts loaded as the program loads them.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/widgets/QtTranslation.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Dialogs under test speak Hungarian, as in the program.
    kvx::installQtTranslation(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
