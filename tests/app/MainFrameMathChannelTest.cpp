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
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/MathChannelSetting.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CMathChannelDlg.h"
#include "support/widgets/EventWaits.h"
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
    EXPECT_TRUE(sameDefinition(third.graphModel().mathChannel(), MathChannel{}));
    EXPECT_TRUE(window.prompts.shown().empty());
}

// A definition kept by a window of one size comes back at its divisions from
// the centre of the plot the next window takes, whatever its size: read
// before the window has its size, it is placed again when the size comes.
TEST_F(MainFrameMathChannelTest, RestoredDefinitionKeepsItsDivisionsOnThePlotTheWindowTakes) {
    MathChannel kept;
    kept.enabled = true;
    kept.unitsPerDiv = 3.0;
    kept.zeroDivisions = -1.5;
    ASSERT_TRUE(rememberMathChannel(window.settings, kept));
    for (const QSize size : {QSize(1280, 1024), QSize(900, 640)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        window.frame.reset();
        CMainFrame& frame = window.create();
        frame.resize(size);
        frame.show();
        const CGraphWnd& graph = *frame.graphWnd();
        // The pane laid out at the size the frame gave it.
        const auto laidOut = [&] {
            CGraphLayout own;
            own.setObdRowCount(graph.layout().obdRowCount());
            if (!own.layout(graph.width(), graph.height())) return false;
            const Rect a = own.plot();
            const Rect b = graph.layout().plot();
            return frame.size() == size && a.top == b.top && a.bottom == b.bottom && a.right == b.right;
        };
        ASSERT_TRUE(test::waitFor(laidOut));
        const MathChannel& math = frame.graphModel().mathChannel();
        EXPECT_TRUE(sameDefinition(math, kept));
        const Rect plot = graph.layout().plot();
        EXPECT_NEAR(math.zeroY, (plot.top + plot.bottom) / 2.0 + 1.5 * plot.height() / 8.0, 1.0);
    }
}

}  // namespace
}  // namespace kvx
