// The trigger modes through the real window over the simulated logger: the
// "Trigger" command's dialog set to "Egyszeri" at 1.5 V, the status waiting
// for the edge, and the single shot's stop, which leaves the caught pulse on
// screen. With KVX_SHOTS_DIR set, the dialog and the caught picture are saved
// there to be looked at.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "device/DeviceLink.h"
#include "graph/GraphModel.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/CTriggerPropDlg.h"
#include "simulator/Waveform.h"
#include "WindowWithoutLogger.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

using test::waitFor;

void save(QWidget& widget, const char* name) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) widget.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

TEST(MainFrameTriggerTest, SingleShotCatchesThePulseAndStops) {
    test::WindowWithoutLogger window{"trigger"};
    // A 40 ms pulse of 3 V once every 2 s, the first 1 s after START, and a
    // sine beside it; the other channels at 0 V.
    sim::Scenario scenario;
    scenario.channels[0].rangeCode = logger::kRangeCode2V;
    scenario.channels[0].terms = {sim::signalTerm(sim::Waveform::Pulse, 3.0, 0.0, 0.5, 0.02, 180.0),
                                  sim::signalTerm(sim::Waveform::Noise, 0.1, 0.0)};
    scenario.channels[1].rangeCode = logger::kRangeCode2V;
    scenario.channels[1].terms = {sim::signalTerm(sim::Waveform::Sine, 2.0, 0.0, 3.0)};
    window.logger->setScenario(scenario);
    LaunchOptions options;
    options.simulate = true;
    CMainFrame& frame = window.create(std::move(options));
    frame.resize(1100, 760);
    frame.show();
    window.logger->replug();
    ASSERT_TRUE(waitFor([&] { return frame.deviceLink().isConnected(); }));
    GraphViewState& view = frame.graphModel().view();
    const CGraphLayout& layout = frame.graphWnd()->layout();
    view::setTimeBase(view, layout, 9);  // 100 ms/div
    // The pulse's zero line low on the plot, the sine's high.
    const Rect& plot = layout.plot();
    view::moveZeroLine(view, layout, 0, plot.top + plot.height() * 3 / 4);
    view::moveZeroLine(view, layout, 1, plot.top + plot.height() / 4);

    // The dialog as the command opens it, set by typing.
    bool dialogSeen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = frame.findChild<CTriggerPropDlg*>(QStringLiteral("triggerDialog"));
        if (dialog == nullptr || !dialog->isVisible() || dialogSeen) return;
        dialogSeen = true;
        dialog->modeBox()->setCurrentIndex(2);
        dialog->levelField()->clear();
        QTest::keyClicks(dialog->levelField(), QStringLiteral("1,5"));
        dialog->holdOffField()->clear();
        QTest::keyClicks(dialog->holdOffField(), QStringLiteral("0"));
        EXPECT_EQ(dialog->levelUnitLabel()->text(), QStringLiteral("V"));
        save(*dialog, "trigger-dialog.png");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    driver.start(5);
    frame.commandAction(cmd::kTrigger)->trigger();
    driver.stop();
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(view.trigger.mode, TriggerMode::Single);
    EXPECT_DOUBLE_EQ(view.trigger.level, 1.5);

    const auto line = [&] {
        frame.updateCommandStates();
        return frame.statusPane(CMainFrame::kMessagePane)->text();
    };
    frame.commandAction(cmd::kStart)->trigger();
    ASSERT_TRUE(frame.acquisitionRunning().load());
    EXPECT_TRUE(waitFor([&] { return line() == QStringLiteral("Várakozás triggerre"); })) << line().toStdString();
    // The pulse comes; the window stops by itself and shows the caught screen.
    ASSERT_TRUE(waitFor([&] { return !frame.acquisitionRunning().load(); }, 20000));
    EXPECT_FALSE(window.logger->isStreaming());
    EXPECT_EQ(line(), QStringLiteral("Kész"));
    CGraphWnd& graph = *frame.graphWnd();
    ASSERT_TRUE(waitFor([&] { return !graph.refillRequested() && !graph.repaintRequested() && graph.lastPointCount() > 0; }));
    save(graph, "single-shot.png");
}

}  // namespace
}  // namespace kvx
