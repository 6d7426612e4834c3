// The OBD control panel through the main window, over the simulated logger's
// car, clicked as a user would; questions and boxes through ScriptedPrompts,
// the answer time-out on a tick the test moves ahead.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AcquisitionController.h"
#include "app/widgets/CMainFrame.h"
#include "device/DeviceLink.h"
#include "dtc/widgets/CDTC_Display.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdSession.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "obd/widgets/PanelIconButton.h"
#include "obd/widgets/ReadinessDialog.h"
#include "platform/MemoryStatus.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/widgets/EventWaits.h"
#include "support/ScriptedPrompts.h"
#include "ui/widgets/ButtonIcons.h"

namespace kvx {
namespace {

using test::waitFor;
using test::whenShown;

// The system tick, moved ahead by hand: the link's pauses take their real
// time, a 15 s time-out comes at once.
class FakeTick final : public TickSource {
public:
    std::uint32_t now() override { return mSystem.now() + mAhead.load(); }
    void advance(std::uint32_t ms) { mAhead.fetch_add(ms); }

private:
    TickSource& mSystem = systemTickSource();
    std::atomic<std::uint32_t> mAhead{5000};
};

// Posts an event to the window's thread every few milliseconds from a thread
// of its own, and keeps the longest time one waited until the event loop ran it.
class EventLoopProbe {
public:
    using Clock = std::chrono::steady_clock;
    EventLoopProbe() {
        mPoster = std::thread([this] {
            while (!mStop.load()) {
                const Clock::time_point posted = Clock::now();
                mPosted.fetch_add(1);
                QMetaObject::invokeMethod(
                    &mTarget,
                    [this, posted] {
                        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - posted);
                        if (waited.count() > mWorstUs.load()) mWorstUs.store(waited.count());
                        mServed.fetch_add(1);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the probe's pace, not a wait for anything
            }
        });
    }
    ~EventLoopProbe() { finish(); }
    // Stops posting and lets the window's thread run what is still queued.
    void finish() {
        mStop.store(true);
        if (mPoster.joinable()) mPoster.join();
        (void)waitFor([this] { return mServed.load() == mPosted.load(); });
    }
    int served() const { return mServed.load(); }
    double worstMs() const { return static_cast<double>(mWorstUs.load()) / 1000.0; }

private:
    QObject mTarget;
    std::atomic<bool> mStop{false};
    std::atomic<int> mPosted{0};
    std::atomic<int> mServed{0};
    std::atomic<long long> mWorstUs{0};
    std::thread mPoster;
};

// One row of the trouble-code list, copied out as text so that it can be checked after the list is
// closed.
struct ListedCode {
    QString code;
    QString description;
};

class MainFrameObdTest : public ::testing::Test {
protected:
    MainFrameObdTest() {
        // The scenario goes to the logger before the window exists, because the window connects to
        // a present logger while it is created. The codes are given as raw numbers and read back
        // as text: 0x0133 is listed as P0133, 0x0171 as P0171.
        sim::Scenario scenario = sim::Scenario::benchCar();
        scenario.vehicle.storedCodes = {0x0133, 0x0300};  // one CAN frame of two codes
        scenario.vehicle.pendingCodes = {0x0171};
        scenario.vehicle.mil = true;
        logger->setScenario(scenario);
        FrameServices services;
        services.backend = std::make_unique<sim::SimulatedBackend>(logger);
        services.prompts = &prompts;
        services.memory = &memory;
        services.obdTick = &clock;
        LaunchOptions options;
        options.simulate = true;
        frame = std::make_unique<CMainFrame>(options, std::move(services));
        // The command becomes enabled only after the connection, so each test starts with a panel
        // that can be opened. EXPECT is used because the ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(waitFor([&] { return frame->commandAction(cmd::kObdInterface)->isEnabled(); }));
    }
    // The window was given plain pointers to the prompts, the memory status and the tick, so it
    // has to go while they still live.
    ~MainFrameObdTest() override { frame.reset(); }

    COBDCmdDlg& panel() {
        auto* found = frame->findChild<COBDCmdDlg*>(QStringLiteral("obdPanel"));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    ObdInterfaceModel& model() { return frame->obdSession().model(); }
    template <typename T>
    T* child(QWidget& parent, const char* name) {
        T* widget = parent.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) { return child<QPushButton>(panel(), name); }
    QCheckBox* item(std::size_t i) {
        return child<QCheckBox>(panel(), QStringLiteral("obdItem%1").arg(i).toLatin1().constData());
    }
    QString status() { return child<QLabel>(panel(), "obdStatus")->text(); }
    // The code list's count field and the reading's state beside it.
    QString listCount() { return child<QLineEdit>(panel().troubleCodeDialog(), "troubleCodeCount")->text(); }
    QString listState() { return child<QLabel>(panel().troubleCodeDialog(), "troubleCodeState")->text(); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Brings item i into view with the scroll bar, then clicks its box.
    void tickItem(std::size_t i) {
        auto* bar = child<QScrollBar>(panel(), "obdItemScroll");
        if (!item(i)->isVisible()) bar->setValue(std::min<int>(static_cast<int>(i), bar->maximum()));
        ASSERT_TRUE(item(i)->isVisible()) << i;
        QCheckBox* box = item(i);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Every request answered: the command buffer is empty and the last prompt came.
    // The link thread posts a request's lines and prompt before it takes the
    // request out of the buffer, so they are handled once the posted events are.
    // An answer may queue further requests (the freeze frame's masks ask for
    // its values), so the buffer is looked at again after they are handled.
    bool idle() {
        ObdCommandBuffer& buffer = frame->obdSession().controller().commandBuffer();
        const auto empty = [&] {
            SemaphoreGuard guard(buffer.lock(), kWaitForever);
            return buffer.empty();
        };
        if (!empty()) return false;
        QCoreApplication::sendPostedEvents();
        return empty() && !model().busy();
    }

    // Opens the panel with the command and runs `act` in it; returns when it is closed.
    void withPanel(std::function<void()> act) {
        whenShown(&panel(), std::move(act));
        frame->commandAction(cmd::kObdInterface)->trigger();
    }
    // "Csatlakozás", until the answers are in.
    void connectVehicle() {
        ASSERT_TRUE(waitFor([&] { return button("obdConnect")->isEnabled(); }));
        click(button("obdConnect"));
        ASSERT_TRUE(waitFor([&] { return model().connected() && idle() && status() == QStringLiteral("Csatlakoztatva"); }));
    }
    // Clicks a read button; `inList` runs while the code list is open, the
    // rows are what the list held once the interpreter was done.
    std::vector<ListedCode> readCodes(const char* buttonName, std::function<void()> inList = {},
                                      const char* shot = nullptr) {
        std::vector<ListedCode> rows;
        CDTC_Display& list = panel().troubleCodeDialog();
        whenShown(&list, [&, inList] {
            if (inList) inList();
            EXPECT_TRUE(waitFor([&] { return idle(); }, 20000));
            auto* tree = child<QTreeWidget>(list, "troubleCodeList");
            for (int row = 0; row < tree->topLevelItemCount(); ++row)
                rows.push_back({tree->topLevelItem(row)->text(0), tree->topLevelItem(row)->text(2).trimmed()});
            if (shot) savePicture(&list, shot);
            click(child<QPushButton>(list, "troubleCodeOk"));
        });
        click(button(buttonName));  // returns when the list is closed
        return rows;
    }
    void savePicture(QWidget* widget, const char* name) {
        const QByteArray dir = qgetenv("KVX_SHOTS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        widget->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name));
    }

    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    FakeTick clock;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameObdTest, ConnectReadClearAndApplyTheDataBlock) {
    const sim::ScenarioVehicle car = logger->scenario().vehicle;
    const auto catalogue = obdcatalogue::items();
    std::vector<std::size_t> ticked;
    withPanel([&] {
        connectVehicle();
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            const bool supported = std::find(car.pids.begin(), car.pids.end(), catalogue[i].pid) != car.pids.end();
            EXPECT_EQ(item(i)->isEnabled(), supported) << "item " << i << ", PID " << int(catalogue[i].pid);
        }
        EXPECT_TRUE(button("obdDisconnect")->isEnabled());
        EXPECT_FALSE(button("obdConnect")->isEnabled());
        EXPECT_EQ(iconButtonIcon(button("obdReadStored")), buttonicon::kMilOn);
        savePicture(&panel(), "obd-panel-connected.png");

        // Mode 3: the stored codes, with their descriptions.
        const std::vector<ListedCode> stored = readCodes("obdReadStored", {}, "trouble-codes-mode3.png");
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].code, QStringLiteral("P0133"));
        EXPECT_EQ(stored[1].code, QStringLiteral("P0300"));
        EXPECT_EQ(listCount(), QStringLiteral("2"));
        EXPECT_EQ(listState(), QString());
        for (const ListedCode& row : stored) EXPECT_FALSE(row.description.isEmpty()) << row.code.toStdString();
        EXPECT_EQ(status(), QStringLiteral("Csatlakoztatva"));
        savePicture(&panel(), "obd-panel-codes-read.png");

        // Mode 7: the pending one.
        const std::vector<ListedCode> pending = readCodes("obdReadPending");
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].code, QStringLiteral("P0171"));
        EXPECT_FALSE(pending[0].description.isEmpty());

        // Clearing, "Igen": the MIL goes off, the fresh reading that follows
        // finds nothing, and so do Mode 3 and Mode 7 afterwards.
        prompts.answerNextMessage(PromptAnswer::Yes);
        const auto noCode = [](const std::vector<ListedCode>& rows) {
            return rows.size() == 1u && rows[0].code == QStringLiteral("Nincs hibakód") && rows[0].description.isEmpty();
        };
        EXPECT_TRUE(noCode(readCodes("obdClearCodes", {}, "trouble-codes-after-clear.png")));
        EXPECT_EQ(listState(), QStringLiteral("A hibakódok törölve."));
        EXPECT_EQ(listCount(), QStringLiteral("0"));
        ASSERT_TRUE(waitFor([&] { return idle() && !model().mil(); }));
        EXPECT_EQ(iconButtonIcon(button("obdReadStored")), buttonicon::kMilOff);
        EXPECT_TRUE(noCode(readCodes("obdReadStored")));
        EXPECT_EQ(listState(), QString());
        EXPECT_TRUE(noCode(readCodes("obdReadPending")));

        // Ten supported items ticked; "Beállít" sends the first eight and closes.
        for (std::size_t i = 0; i < catalogue.size() && ticked.size() < 10; ++i) {
            if (!item(i)->isEnabled()) continue;
            tickItem(i);
            ticked.push_back(i);
        }
        ASSERT_EQ(ticked.size(), 10u);
        click(button("obdApply"));
    });
    COBDInterface::Pids expected{};
    for (std::size_t k = 0; k < 8; ++k) expected[k] = catalogue[ticked[k]].pid;
    EXPECT_EQ(logger->keptPids(), expected);  // the "S" packet the logger received
    EXPECT_FALSE(panel().isVisible());

    withPanel([&] {
        for (std::size_t k = 0; k < ticked.size(); ++k) EXPECT_EQ(item(ticked[k])->isChecked(), k < 8) << ticked[k];
        click(button("obdClearMarks"));  // "Töröl"
        EXPECT_EQ(logger->keptPids(), COBDInterface::Pids{});
        for (std::size_t i = 0; i < catalogue.size(); ++i) EXPECT_FALSE(item(i)->isChecked()) << i;
        EXPECT_TRUE(panel().isVisible());
        click(button("obdClose"));
    });
    EXPECT_TRUE(prompts.messageTexts().size() == 1u) << "only the clear question";
}

// The connect sequence waits 500 ms before "0120" on the link thread: the
// window's thread serves its events throughout.
TEST_F(MainFrameObdTest, WindowServesEventsWhileTheConnectSequenceRuns) {
    withPanel([&] {
        ASSERT_TRUE(waitFor([&] { return button("obdConnect")->isEnabled(); }));
        const auto start = EventLoopProbe::Clock::now();
        EventLoopProbe probe;
        click(button("obdConnect"));
        bool pausedBeforeMorePids = false;
        ASSERT_TRUE(waitFor([&] {
            ObdCommandBuffer& buffer = frame->obdSession().controller().commandBuffer();
            {
                SemaphoreGuard guard(buffer.lock(), kWaitForever);
                if (!buffer.empty() && buffer.head().text() == "0120\r\n" && buffer.head().pausing != 0)
                    pausedBeforeMorePids = true;
            }
            return model().connected() && idle() && status() == QStringLiteral("Csatlakoztatva");
        }));
        const auto took = EventLoopProbe::Clock::now() - start;
        probe.finish();
        EXPECT_TRUE(pausedBeforeMorePids);
        EXPECT_GE(took, std::chrono::milliseconds(COBDInterface::kMorePidsPauseMs));
        EXPECT_GT(probe.served(), 50);
        EXPECT_LT(probe.worstMs(), 50.0);
        click(button("obdClose"));
    });
}

TEST_F(MainFrameObdTest, LoggerUnpluggedDuringARead) {
    withPanel([&] {
        connectVehicle();
        prompts.clear();
        // The unplug happens while the list is open. Waiting for the link to drop before returning
        // makes readCodes collect its rows after the loss.
        const std::vector<ListedCode> rows = readCodes("obdReadStored", [&] {
            logger->unplug();
            EXPECT_TRUE(waitFor([&] { return !frame->deviceLink().isConnected(); }));
        });
        // The count is left open because the answer may or may not have come in before the unplug;
        // the car holds two stored codes, so more than two would be wrong.
        EXPECT_TRUE(rows.size() <= 2u);
        // The requests died with the link: the panel is idle, the vehicle connection over.
        EXPECT_TRUE(waitFor([&] { return idle() && !model().connected(); }));
        EXPECT_TRUE(button("obdConnect")->isEnabled());
        EXPECT_FALSE(button("obdReadStored")->isEnabled());
        click(button("obdClose"));
    });
    EXPECT_FALSE(panel().isVisible());
    const std::vector<std::string> messages = prompts.messageTexts();
    // Only the presence of the message is checked, so other messages about the loss do not fail
    // the test.
    EXPECT_TRUE(std::find(messages.begin(), messages.end(), std::string(kConnectionLostObdMessage)) != messages.end())
        << "the OBD pipe's loss is told";
    // The menu item is refreshed some time after the loss, so its state is awaited.
    EXPECT_TRUE(waitFor([&] { return !frame->commandAction(cmd::kObdInterface)->isEnabled(); }));
}

// The list opens at once; while the interpreter keeps silent it says it is
// reading, and when the logger goes first the reading failed: never a count of
// 0, which would read as "no stored codes". The panel is not connected any more.
TEST_F(MainFrameObdTest, CodeListSaysReadingUntilTheLinkGoesAndThenThatTheReadFailed) {
    withPanel([&] {
        connectVehicle();
        sim::Faults silent;
        silent.silentInterpreter = true;
        logger->setFaults(silent);
        const std::vector<ListedCode> rows = readCodes("obdReadStored", [&] {
            EXPECT_EQ(listState(), QStringLiteral("Olvasás…"));
            EXPECT_EQ(listCount(), QString());
            logger->unplug();
            EXPECT_TRUE(waitFor([&] { return listState() == QStringLiteral("A hibakódok olvasása nem sikerült."); }));
            EXPECT_EQ(listCount(), QString());
        });
        EXPECT_TRUE(rows.empty());
        EXPECT_NE(status(), QStringLiteral("Csatlakoztatva"));
        EXPECT_EQ(status(), QString());
        click(button("obdClose"));
    });
}

TEST_F(MainFrameObdTest, SilentInterpreterTimesOutAndThePanelIsUsableAgain) {
    withPanel([&] {
        connectVehicle();
        prompts.clear();
        sim::Faults silent;
        silent.silentInterpreter = true;
        logger->setFaults(silent);
        const std::vector<ListedCode> rows = readCodes("obdReadPending", [&] {
            QTest::qWait(300);  // the request on the wire, its 15 s running
            clock.advance(15000);
            EXPECT_TRUE(waitFor([&] { return !prompts.messageTexts().empty(); }));
            EXPECT_EQ(listState(), QStringLiteral("A hibakódok olvasása nem sikerült."));
            EXPECT_EQ(listCount(), QString());
        });
        EXPECT_TRUE(rows.empty());
        ASSERT_EQ(prompts.messageTexts().size(), 1u);
        EXPECT_EQ(prompts.messageTexts()[0], std::string(kObdTimeoutWarning));
        EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(status(), QStringLiteral("Időtúllépés, nincs válasz."));
        EXPECT_TRUE(button("obdReadStored")->isEnabled());

        // The interpreter speaks again: the panel works as before.
        logger->setFaults(sim::Faults{});
        const std::vector<ListedCode> stored = readCodes("obdReadStored");
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].code, QStringLiteral("P0133"));
        click(button("obdClose"));
    });
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// The bench car's identity, readiness, freeze frame and permanent code in the
// panel, through the link thread and the stand-in, on CAN 11-bit (the VIN in
// several frames) and on ISO 9141 (the VIN in numbered lines).
class MainFrameDiagnosisTest : public MainFrameObdTest {
protected:
    void panelShowsTheBenchCar(int protocol) {
        sim::Scenario scenario = sim::Scenario::benchCar();
        scenario.vehicle.protocol = protocol;
        logger->setScenario(scenario);
        QString vin, unitName, calibration;
        std::vector<QStringList> readiness;
        std::vector<ListedCode> stored, permanent;
        withPanel([&] {
            connectVehicle();
            click(button("obdVehicleInfo"));
            EXPECT_TRUE(waitFor([&] { return idle() && !child<QLabel>(panel(), "obdEcuName")->text().isEmpty(); }, 20000));
            vin = child<QLabel>(panel(), "obdVin")->text();
            unitName = child<QLabel>(panel(), "obdEcuName")->text();
            calibration = child<QLabel>(panel(), "obdCalibration")->toolTip();

            ReadinessDialog* dialog = panel().readinessDialog();
            whenShown(dialog, [&] {
                EXPECT_TRUE(waitFor([&] { return idle(); }, 20000));
                auto* table = child<QTreeWidget>(*dialog, "readinessTable");
                for (int row = 0; row < table->topLevelItemCount(); ++row)
                    readiness.push_back({table->topLevelItem(row)->text(0), table->topLevelItem(row)->text(1)});
                click(child<QPushButton>(*dialog, "readinessOk"));
            });
            click(button("obdReadiness"));

            stored = readCodes("obdReadStored");
            permanent = readCodes("obdReadPermanent");
            click(button("obdClose"));
        });
        EXPECT_EQ(vin, QStringLiteral("WKX4100BNC1234567"));
        EXPECT_EQ(unitName, QStringLiteral("ECM-EngineControl"));
        EXPECT_TRUE(calibration.startsWith(QStringLiteral("KVXSIM-ECM-0133: CVN "))) << calibration.toStdString();
        ASSERT_EQ(readiness.size(), 11u);
        EXPECT_EQ(readiness[3], (QStringList{"Katalizátor", "nem kész"}));
        EXPECT_EQ(readiness[5], (QStringList{"Üzemanyaggőz-visszatartó rendszer", "nem kész"}));
        EXPECT_EQ(readiness[6], (QStringList{"Szekunder levegő", "nem támogatott"}));
        EXPECT_EQ(readiness[8], (QStringList{"Lambda szonda", "kész"}));
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].code, QStringLiteral("P0133"));
        ASSERT_EQ(permanent.size(), 1u);
        EXPECT_EQ(permanent[0].code, QStringLiteral("P0133"));
        const FreezeFrame& kept = frame->obdSession().troubleCodes().freezeFrame();
        ASSERT_TRUE(kept.code);
        EXPECT_EQ(kept.code->view(), "P0133");
        ASSERT_EQ(kept.values.size(), 5u) << "load, coolant, rpm, speed, throttle";
        EXPECT_DOUBLE_EQ(kept.values[2].value, 2150.0);
    }
};

TEST_F(MainFrameDiagnosisTest, PanelShowsTheScenariosDiagnosisOnCan) { panelShowsTheBenchCar(6); }

TEST_F(MainFrameDiagnosisTest, PanelShowsTheScenariosDiagnosisOnIso9141) { panelShowsTheBenchCar(3); }

}  // namespace
}  // namespace kvx
