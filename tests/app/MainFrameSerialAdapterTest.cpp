// The main window's OBD panel through a standalone adapter on a real
// pseudo-terminal, chosen by the settings' "OBD interfész" page or by
// --obd-port, while the simulated logger is attached beside it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/widgets/CMainFrame.h"
#include "dtc/widgets/CDTC_Display.h"
#include "obd/ObdInterfaceSetting.h"
#include "obd/ObdSession.h"
#include "obd/SerialAdapterTexts.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "obd/ObdCatalogue.h"
#include "obd/widgets/CPageObdInterface.h"
#include "obd/widgets/ObdLiveDialog.h"
#include "obd/widgets/ObdInterfacePage.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/PtyElmAdapter.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

using test::waitFor;
using test::whenShown;

// Runs a main window on the simulated logger next to an ELM adapter on a pseudo-terminal and
// checks which of the two the OBD panel talks to. A test first creates its adapter, then puts the
// adapter's path into the settings or the launch options, and only then calls makeFrame.
// connectAndReadCodes works the panel by clicks inside whenShown callbacks, with idle telling when
// the request queue has drained. The callbacks are set up before the command that opens the panel.
// The logger, prompts, memory and settings belong to the fixture and serve every window a test
// builds.
class MainFrameSerialAdapterTest : public ::testing::Test {
protected:
    // The logger's car has other codes than the adapter's, so the list shows whose answer it is.
    MainFrameSerialAdapterTest() {
        // 0x0300 is P0300 in the OBD code format, while the tests expect P0133 from the adapter,
        // so one look at the list tells the two sources apart.
        sim::Scenario scenario = sim::Scenario::benchCar();
        scenario.vehicle.storedCodes = {0x0300};
        logger->setScenario(scenario);
    }
    // The window goes first, while the prompts, memory and settings it was given by address still
    // exist.
    ~MainFrameSerialAdapterTest() override { frame.reset(); }

    // Takes the options by value, so forcing simulate on leaves the caller's copy as it was. The
    // new window is built before the assignment drops an old one, so a test that opens a second
    // window resets frame itself.
    void makeFrame(LaunchOptions options) {
        FrameServices services;
        services.backend = std::make_unique<sim::SimulatedBackend>(logger);
        services.prompts = &prompts;
        services.memory = &memory;
        // The same store the settings page writes to in the first test, which is how the stored
        // choice reaches the window.
        services.settings = &settings;
        options.simulate = true;
        frame = std::make_unique<CMainFrame>(options, std::move(services));
    }
    // Needs a live frame and an existing panel: the lookup result is dereferenced without a check.
    COBDCmdDlg& panel() { return *frame->findChild<COBDCmdDlg*>(QStringLiteral("obdPanel")); }
    QPushButton* button(const char* name) { return panel().findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Polled before a trigger, because triggering a disabled QAction does nothing and the test
    // would then wait for a panel that never comes.
    bool commandEnabled() { return frame->commandAction(cmd::kObdInterface)->isEnabled(); }
    // Every request answered, also after the answers posted meanwhile are
    // handled (an answer may queue further requests).
    bool idle() {
        // The buffer is shared with other threads, so it is read only under its lock. The guard
        // ends with the lambda, which means that the posted events below are handled without the
        // test holding the lock.
        ObdCommandBuffer& buffer = frame->obdSession().controller().commandBuffer();
        const auto empty = [&] {
            SemaphoreGuard guard(buffer.lock(), kWaitForever);
            return buffer.empty();
        };
        if (!empty()) return false;
        QCoreApplication::sendPostedEvents();
        // The second look catches a follow-up: if the handler of the last answer queues one more
        // request, the buffer was empty above but is not now, and the caller polls again.
        return empty() && !frame->obdSession().model().busy();
    }
    // Opens the panel with the command (after the adapter's search), connects
    // the vehicle and reads the stored codes.
    std::vector<QString> connectAndReadCodes() {
        // Filled by the inner callback and read after the trigger below, so it has to outlive both
        // callbacks.
        std::vector<QString> codes;
        whenShown(&panel(), [&] {
            EXPECT_TRUE(waitFor([&] { return button("obdConnect")->isEnabled(); }, 20000));
            QTest::mouseClick(button("obdConnect"), Qt::LeftButton);
            // Connected alone is not enough: requests that belong to the connecting may still be
            // queued when the flag turns true.
            EXPECT_TRUE(waitFor([&] { return frame->obdSession().model().connected() && idle(); }, 20000));
            CDTC_Display& list = panel().troubleCodeDialog();
            // Set up before the click on obdReadStored further down, since that click is what
            // brings the list up.
            whenShown(&list, [&] {
                EXPECT_TRUE(waitFor([&] { return idle(); }, 20000));
                auto* tree = list.findChild<QTreeWidget*>(QStringLiteral("troubleCodeList"));
                // Column 0 holds the code's text. Rows are taken in display order, so the
                // comparison in the tests covers the order too.
                for (int row = 0; row < tree->topLevelItemCount(); ++row) codes.push_back(tree->topLevelItem(row)->text(0));
                QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("troubleCodeOk")), Qt::LeftButton);
            });
            QTest::mouseClick(button("obdReadStored"), Qt::LeftButton);
            QTest::mouseClick(button("obdClose"), Qt::LeftButton);
        });
        // Starts the whole chain, with the callbacks already in place. The wait after it takes the
        // first code as the sign of success, so a car without stored codes would run into the 30 s
        // limit.
        frame->commandAction(cmd::kObdInterface)->trigger();
        // The search runs on a worker: the command returns at once and the panel comes after it.
        EXPECT_TRUE(waitFor([&] { return !codes.empty(); }, 30000));
        return codes;
    }

    // Shared with the backend of each window, so the logger and its scenario outlive a window that
    // is reset in mid-test.
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    // Starts empty for each test, as gtest builds a new fixture every time; nothing is carried
    // over from an earlier choice.
    MemorySettingsStore settings;
    // Declared last, after everything it points to.
    std::unique_ptr<CMainFrame> frame;
};

// The settings page stores the adapter; the panel then reads the adapter's
// car, not the logger's, and the adapter vanishing mid-run gives one message
// and leaves the command usable.
TEST_F(MainFrameSerialAdapterTest, SettingsPageChoosesTheAdapterAndItsUnplugEndsTheLinkOnce) {
    // The adapter is set to 115200 baud while the stored choice ends up with 0, so the window is
    // not told the speed.
    test::PtyElmAdapter adapter({.baud = 115200});
    {
        // The port list comes from this lambda, which keeps the box's content independent of the
        // machine's real ports.
        ObdInterfacePage page([&] { return std::vector<SerialPortInfo>{{"/dev/ttyUSB0", "FT232R USB UART"}}; });
        QTabWidget tabs;
        (void)page.makeWidget(&tabs);
        // Loading from the still empty store is what shows the defaults checked below.
        page.load(settings);
        CPageObdInterface& shown = *page.page();
        EXPECT_TRUE(shown.loggerButton()->isChecked()) << "the logger by default";
        EXPECT_FALSE(shown.portBox()->isEnabled());
        EXPECT_EQ(shown.portBox()->itemText(0), QStringLiteral("/dev/ttyUSB0 (FT232R USB UART)"));
        // The port box follows the radio button: disabled for the logger, enabled once the serial
        // adapter is chosen.
        shown.serialButton()->setChecked(true);
        EXPECT_TRUE(shown.portBox()->isEnabled());
        shown.portBox()->setEditText(QString::fromStdString(adapter.path()));  // a pseudo-terminal, typed
        ASSERT_TRUE(page.store(settings));
    }
    // Reads the store back without the page, so a value that lived only in the widgets would not
    // pass.
    const ObdInterfaceSetting stored = readObdInterfaceSetting(settings);
    EXPECT_EQ(stored.kind, ObdInterfaceSetting::Kind::SerialAdapter);
    EXPECT_EQ(stored.adapter, (SerialAdapterChoice{adapter.path(), 0}));

    makeFrame({});
    ASSERT_TRUE(waitFor([&] { return commandEnabled(); }));
    // P0133 is the adapter's code; P0300 here would mean that the logger's car had answered.
    EXPECT_EQ(connectAndReadCodes(), std::vector<QString>{QStringLiteral("P0133")});
    EXPECT_GT(adapter.requests(), 7u);
    EXPECT_TRUE(prompts.messageTexts().empty());

    // The panel was closed by its button before this and no command is running, so the message has
    // to come from the loss of the port itself.
    adapter.unplug();
    ASSERT_TRUE(waitFor([&] { return prompts.messageTexts().size() == 1u; }, 10000));
    EXPECT_EQ(prompts.messageTexts()[0], serialtext::adapterGone(adapter.path()));
    EXPECT_TRUE(waitFor([&] { return commandEnabled(); }));
    EXPECT_FALSE(frame->obdSession().model().connected());
    // The command again: the vanished port is reported, nothing hangs.
    frame->commandAction(cmd::kObdInterface)->trigger();
    // The prompts keep every message, so the count goes on from one to two and the new text is at
    // index 1.
    ASSERT_TRUE(waitFor([&] { return prompts.messageTexts().size() == 2u; }, 20000));
    EXPECT_NE(prompts.messageTexts()[1].find(adapter.path()), std::string::npos) << prompts.messageTexts()[1];
    EXPECT_TRUE(waitFor([&] { return commandEnabled(); }));
}

// --obd-port wins over the settings, for this run; a silent port ends the
// search with its message.
TEST_F(MainFrameSerialAdapterTest, LaunchOptionPortAndASilentOne) {
    test::PtyElmAdapter adapter({.baud = 9600});
    LaunchOptions options;
    // The settings stay empty, which means the logger, so the adapter's code in the list can only
    // come from this option.
    options.obdPort = SerialAdapterChoice{adapter.path(), 9600};
    makeFrame(options);
    ASSERT_TRUE(waitFor([&] { return commandEnabled(); }));
    EXPECT_EQ(connectAndReadCodes(), std::vector<QString>{QStringLiteral("P0133")});
    // Removes the first window before the second is built; makeFrame alone would let them overlap.
    frame.reset();

    test::PtyElmAdapter silent({.silent = true});
    options.obdPort = SerialAdapterChoice{silent.path(), 0};
    makeFrame(options);
    ASSERT_TRUE(waitFor([&] { return commandEnabled(); }));
    frame->commandAction(cmd::kObdInterface)->trigger();
    // The prompts are shared by both windows, so a total of one also shows that the first window
    // raised no message.
    ASSERT_TRUE(waitFor([&] { return prompts.messageTexts().size() == 1u; }, 20000));
    EXPECT_EQ(prompts.messageTexts()[0], "Nem található ELM327 adapter a(z) " + silent.path() + " porton.");
    EXPECT_TRUE(waitFor([&] { return commandEnabled(); }));
}

// "Élő adatok" over the adapter: the ticked values, each with its unit, its
// value and its extremes, filled in as the answers come; closing it stops
// the polling.
TEST_F(MainFrameSerialAdapterTest, LiveValuesTableFillsAsTheAnswersCome) {
    test::PtyElmAdapter adapter;
    LaunchOptions options;
    options.obdPort = SerialAdapterChoice{adapter.path(), 0};
    makeFrame(options);
    ASSERT_TRUE(waitFor([&] { return commandEnabled(); }));
    const auto catalogue = obdcatalogue::items();
    // One PID can have several values in the catalogue; valueIndex 0 picks its first. An unknown
    // PID gives catalogue.size(), one past the last index.
    const auto indexOf = [&](std::uint8_t pid) {
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].pid == pid && catalogue[i].valueIndex == 0) return i;
        return catalogue.size();
    };
    // A failed ASSERT inside the callback leaves only the lambda, not the test. This flag is set
    // near the callback's end, so the wait at the bottom notices an early exit.
    bool shown = false;
    whenShown(&panel(), [&] {
        EXPECT_TRUE(waitFor([&] { return button("obdConnect")->isEnabled(); }, 20000));
        QTest::mouseClick(button("obdConnect"), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return frame->obdSession().model().connected() && idle(); }, 20000));
        // The standard PIDs for engine speed (0x0C) and coolant temperature (0x05).
        for (const std::uint8_t pid : {0x0C, 0x05}) {
            const std::size_t i = indexOf(pid);
            auto* bar = panel().findChild<QScrollBar*>(QStringLiteral("obdItemScroll"));
            // Brings the item into view, as the check below wants the box visible. The position is
            // capped at the bar's end: item 12 with a maximum of 8 scrolls to 8.
            bar->setValue(std::min<int>(static_cast<int>(i), bar->maximum()));
            auto* box = panel().findChild<QCheckBox*>(QStringLiteral("obdItem%1").arg(i));
            ASSERT_TRUE(box != nullptr && box->isVisible() && box->isEnabled()) << int(pid);
            // A QCheckBox reacts only on its mark and text, so the click goes near the left edge;
            // the middle of a wide box could miss.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        }
        QTest::mouseClick(panel().findChild<QPushButton*>(QStringLiteral("obdLiveValuesButton")), Qt::LeftButton);
        auto* live = panel().findChild<ObdLiveDialog*>(QStringLiteral("obdLiveValues"));
        ASSERT_NE(live, nullptr);
        EXPECT_TRUE(live->isVisible());
        QTableWidget* table = live->table();
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_TRUE(waitFor(
            [&] {
                // An en dash stands in the value column until the first answer for that row.
                for (int row = 0; row < 2; ++row)
                    if (table->item(row, 1)->text() == QStringLiteral("–")) return false;
                return true;
            },
            10000));
        // The row order is not assumed: the unit in column 2 finds the engine speed. If neither
        // row has it, this gives 1 and the next check fails.
        const int rpmRow = table->item(0, 2)->text() == QStringLiteral("1/min") ? 0 : 1;
        EXPECT_EQ(table->item(rpmRow, 2)->text(), QStringLiteral("1/min"));
        const double rpm = table->item(rpmRow, 1)->text().toDouble();
        EXPECT_GT(rpm, 700);
        // Columns 3 and 4 hold the lowest and highest value so far. No events are handled between
        // these reads, so all three numbers belong to the same moment.
        EXPECT_LE(table->item(rpmRow, 3)->text().toDouble(), rpm);
        EXPECT_GE(table->item(rpmRow, 4)->text().toDouble(), rpm);
        // Pictures are saved only when the environment variable names a folder; a normal run skips
        // this.
        if (const QByteArray dir = qgetenv("KVX_SHOTS_DIR"); !dir.isEmpty()) {
            live->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/obd-live-values.png"));
            panel().grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/obd-panel-live-button.png"));
        }
        shown = true;
        // The polling must have stopped by the time close returns, since no wait follows.
        live->close();
        EXPECT_FALSE(frame->obdSession().liveValues().active());
        QTest::mouseClick(button("obdClose"), Qt::LeftButton);
    });
    frame->commandAction(cmd::kObdInterface)->trigger();
    ASSERT_TRUE(waitFor([&] { return shown; }, 30000));
}

}  // namespace
}  // namespace kvx
