// The math channel defined through its command is computed again by the next
// window built over the same settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QLineEdit>
#include <QTimer>

#include <string>

#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CMathChannelDlg.h"
#include "WindowWithoutLogger.h"

namespace kvx {
namespace {

class MainFrameMathChannelTest : public ::testing::Test {
protected:
    // A new window over the same settings, the one before it gone first.
    CMainFrame& openWindow() {
        window.frame.reset();
        CMainFrame& frame = window.create();
        frame.resize(1280, 1024);
        frame.show();
        return frame;
    }

    test::WindowWithoutLogger window{"math-home"};
};

TEST_F(MainFrameMathChannelTest, DefinedRestartedStillThere) {
    CMainFrame& first = openWindow();
    EXPECT_FALSE(first.commandEnabled(cmd::kMathChannel)) << "on the start picture";
    first.graphWnd()->setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(first.commandEnabled(cmd::kMathChannel));

    bool answered = false;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CMathChannelDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;  // not open yet
        answer.stop();
        dialog->enabledBox()->setChecked(true);
        dialog->operationBox()->setCurrentIndex(static_cast<int>(MathOperation::Product));
        dialog->nameField()->setText(QStringLiteral("Teljesítm"));
        dialog->scaleField()->setText(QStringLiteral("40"));
        dialog->unitField()->setText(QStringLiteral("kW"));
        dialog->accept();
        answered = true;
    });
    answer.start();
    first.executeCommand(cmd::kMathChannel);
    ASSERT_TRUE(answered);
    const MathChannel defined = first.graphModel().mathChannel();
    EXPECT_TRUE(defined.enabled);
    EXPECT_EQ(defined.operation, MathOperation::Product);
    EXPECT_EQ(std::string(defined.nameText()), "Teljesítm");
    EXPECT_EQ(defined.unitsPerDiv, 40.0);
    EXPECT_TRUE(first.commandAction(cmd::kMathChannel)->isChecked()) << "marked while on";

    CMainFrame& again = openWindow();
    EXPECT_EQ(again.graphModel().mathChannel(), defined);
    EXPECT_TRUE(again.commandAction(cmd::kMathChannel)->isChecked());

    // A value this program cannot read: the defaults, without a word.
    window.settings.setString("MathChannel", "7\tfrom a later program");
    CMainFrame& third = openWindow();
    EXPECT_EQ(third.graphModel().mathChannel(), MathChannel{});
    EXPECT_TRUE(window.prompts.shown().empty());
}

}  // namespace
}  // namespace kvx
