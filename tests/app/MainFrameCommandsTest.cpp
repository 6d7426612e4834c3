// The commands and operating modes driven through the main window, over the
// simulated logger, with scripted message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <set>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/widgets/CMainFrame.h"
#include "device/DeviceLink.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/MemoryStatus.h"
#include "platform/WorkerEvents.h"
#include "SilencingBackend.h"
#include "simulator/SimulatedBackend.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/EventWaits.h"

namespace kvx {
namespace {

using test::waitFor;

using Ids = std::set<CommandId>;

// Enabled in every state.
const Ids kAlways = {cmd::kExit,         cmd::kToolbar,   cmd::kStatusBar, cmd::kDefaultView, cmd::kStartPicture,
                     cmd::kTimeGraph,    cmd::kCursor,    cmd::kDots,      cmd::kDriverVersion, cmd::kAbout,
                     cmd::kSettings,     cmd::kTrigger,   cmd::kSaveImage, cmd::kPrint,       cmd::kSavePdf,
                     cmd::kMeasurements, cmd::kReference};
// Enabled while no acquisition runs and no file is shown.
const Ids kIdle = {cmd::kOpen};
// Enabled while the time graph is shown.
const Ids kTimeGraphShown = {cmd::kMathChannel};
const Ids kChannelModes = {cmd::kChannels1, cmd::kChannels2, cmd::kChannels4, cmd::kChannels8};

Ids operator+(Ids a, const Ids& b) {
    a.insert(b.begin(), b.end());
    return a;
}

class MainFrameCommandsTest : public ::testing::Test {
protected:
    // `present`: the logger is plugged in when the window is created.
    void create(bool present = true) {
        if (!present) logger->unplug();
        auto silencing = std::make_unique<test::SilencingBackend>(std::make_unique<sim::SimulatedBackend>(logger));
        backend = silencing.get();
        FrameServices services;
        services.backend = std::move(silencing);
        services.prompts = &prompts;
        services.memory = &memory;
        LaunchOptions options;
        options.simulate = true;
        frame = std::make_unique<CMainFrame>(options, std::move(services));
    }

    void run(CommandId id) { frame->commandAction(id)->trigger(); }
    bool enabled(CommandId id) const { return frame->commandAction(id)->isEnabled(); }
    bool checked(CommandId id) const { return frame->commandAction(id)->isChecked(); }
    Ids enabledCommands() const {
        Ids ids;
        for (QAction* action : frame->findChildren<QAction*>()) {
            const CommandId id = action->data().toUInt();
            if (id != 0 && action->isEnabled()) ids.insert(id);
        }
        return ids;
    }
    Ids checkedCommands() const {
        Ids ids;
        for (QAction* action : frame->findChildren<QAction*>()) {
            const CommandId id = action->data().toUInt();
            if (id != 0 && action->isChecked()) ids.insert(id);
        }
        return ids;
    }
    SampleStore& store() { return frame->sampleStore(); }
    void acquire(std::uint32_t blocks) {
        deliveredAtStart = deliveredPackets();
        run(cmd::kStart);
        ASSERT_TRUE(frame->acquisitionRunning().load());
        ASSERT_TRUE(waitFor([&] { return store().heldBlocks() >= blocks; }));
    }

    // Packets the logger has handed to the host so far.
    std::uint64_t deliveredPackets() const { return logger->packetsProduced() - logger->packetsLost(); }
    // After a STOP: waits until the packets delivered since the START are all
    // in the store. The reader may have had one in hand when the STOP went out,
    // and the converter may still have some in the packet ring.
    void waitForTrailingPackets() {
        const std::uint64_t expected = (deliveredPackets() - deliveredAtStart) * logger::kPacketDurationUs;
        ASSERT_TRUE(waitFor([&] { return store().totalAcquiredTime() >= expected; }, 10000));
        EXPECT_EQ(store().totalAcquiredTime(), expected);
    }

    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    test::SilencingBackend* backend = nullptr;
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    std::unique_ptr<CMainFrame> frame;
    std::uint64_t deliveredAtStart = 0;
};

// The states of the window against the commands it offers and marks.
TEST_F(MainFrameCommandsTest, StatesOfTheWindowAgainstTheirCommands) {
    const Ids connectedIdle = kAlways + kIdle + kChannelModes + kTimeGraphShown +
                              Ids{cmd::kDisconnect, cmd::kStart, cmd::kRecord, cmd::kSerialNumber,
                                  cmd::kFirmwareVersion, cmd::kObdInterface};
    const Ids acquiring =
        kAlways + kTimeGraphShown +
        Ids{cmd::kDisconnect, cmd::kStop, cmd::kRecord, cmd::kSerialNumber, cmd::kFirmwareVersion};

    create(false);  // Disconnected, logger absent: the start picture
    EXPECT_EQ(enabledCommands(), kAlways + kIdle);
    EXPECT_EQ(checkedCommands(), (Ids{cmd::kToolbar, cmd::kStatusBar, cmd::kTrigger, cmd::kStartPicture}));
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::StartPicture);

    logger->replug();  // Plugging in connects in 8-channel mode
    ASSERT_TRUE(waitFor([&] { return frame->deviceLink().isConnected(); }));
    // The update timer alone refreshes the items (a loaded machine may run it late).
    EXPECT_TRUE(waitFor([&] { return enabledCommands() == connectedIdle; }, 10000));
    EXPECT_EQ(enabledCommands(), connectedIdle);
    EXPECT_EQ(checkedCommands(), (Ids{cmd::kToolbar, cmd::kStatusBar, cmd::kTrigger, cmd::kTimeGraph, cmd::kChannels8}));

    deliveredAtStart = deliveredPackets();
    run(cmd::kStart);  // Acquiring
    EXPECT_EQ(enabledCommands(), acquiring);
    EXPECT_EQ(checkedCommands(), (Ids{cmd::kToolbar, cmd::kStatusBar, cmd::kTrigger, cmd::kTimeGraph, cmd::kChannels8}));

    run(cmd::kStop);  // the data are held, unsaved
    const Ids held = store().totalAcquiredTime() != 0 ? Ids{cmd::kNewMeasurement} : Ids{};
    EXPECT_EQ(enabledCommands(), connectedIdle + held + Ids{cmd::kSave});
    // The memory is cleared by the mode change below: nothing may arrive after it.
    waitForTrailingPackets();
    prompts.answerNextMessage(PromptAnswer::No);
    run(cmd::kChannels2);
    EXPECT_EQ(checkedCommands(), (Ids{cmd::kToolbar, cmd::kStatusBar, cmd::kTrigger, cmd::kTimeGraph, cmd::kChannels2}));

    run(cmd::kDisconnect);  // Disconnected, logger present; no data: the start picture
    EXPECT_EQ(enabledCommands(), kAlways + kIdle + Ids{cmd::kConnect});
    EXPECT_EQ(checkedCommands(), (Ids{cmd::kToolbar, cmd::kStatusBar, cmd::kTrigger, cmd::kStartPicture}));
}

TEST_F(MainFrameCommandsTest, StartsConnectedInEightChannelModeAndStreamsLive) {
    sim::Scenario two = logger->scenario();
    two.channelCount = 2;
    logger->setScenario(two);
    create();
    EXPECT_TRUE(frame->deviceLink().isConnected());
    EXPECT_EQ(logger->channelCount(), 8);
    EXPECT_EQ(store().channelCount(), 8);
    EXPECT_TRUE(checked(cmd::kChannels8));
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::TimeGraph);
    acquire(10);
    EXPECT_TRUE(enabled(cmd::kStop));
    EXPECT_FALSE(enabled(cmd::kStart));
    run(cmd::kStop);
    EXPECT_FALSE(frame->acquisitionRunning().load());
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_TRUE(store().hasUnsavedData());
    EXPECT_TRUE(prompts.messageTexts().empty());
}

// The logger stops taking commands: START changes nothing and STOP stays disabled.
TEST_F(MainFrameCommandsTest, StartThatTheLoggerDoesNotAnswerChangesNothing) {
    create();
    backend->silent = true;
    run(cmd::kStart);
    EXPECT_FALSE(frame->acquisitionRunning().load());
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_FALSE(enabled(cmd::kStop));
    EXPECT_TRUE(enabled(cmd::kStart));
    EXPECT_TRUE(frame->deviceLink().isConnected());
    QTest::qWait(100);
    EXPECT_EQ(store().totalAcquiredTime(), 0u);
}

TEST_F(MainFrameCommandsTest, CancelOfTheModeQuestionChangesNeitherModeNorData) {
    create();
    acquire(5);
    run(cmd::kStop);
    waitForTrailingPackets();
    const std::uint64_t total = store().totalAcquiredTime();
    prompts.answerNextMessage(PromptAnswer::Cancel);
    run(cmd::kChannels2);
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kModeChangeQuestion)});
    EXPECT_EQ(store().totalAcquiredTime(), total);
    EXPECT_EQ(store().channelCount(), 8);
    EXPECT_EQ(logger->channelCount(), 8);
    EXPECT_TRUE(checked(cmd::kChannels8));
    EXPECT_FALSE(checked(cmd::kChannels2));

    prompts.answerNextMessage(PromptAnswer::No);
    run(cmd::kChannels2);
    EXPECT_EQ(store().totalAcquiredTime(), 0u);
    EXPECT_EQ(logger->channelCount(), 2);
    EXPECT_TRUE(checked(cmd::kChannels2));
    EXPECT_FALSE(checked(cmd::kChannels8));
}

TEST_F(MainFrameCommandsTest, ConnectingWithDataHeldAsksTheSaveQuestion) {
    create();
    acquire(5);
    run(cmd::kDisconnect);  // stops; the data stay and so does the time graph
    EXPECT_FALSE(frame->deviceLink().isConnected());
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::TimeGraph);
    EXPECT_TRUE(enabled(cmd::kConnect));
    prompts.answerNextMessage(PromptAnswer::No);
    run(cmd::kConnect);
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kModeChangeQuestion)});
    EXPECT_TRUE(frame->deviceLink().isConnected());
    EXPECT_EQ(store().totalAcquiredTime(), 0u);
}

// Two device changes after an unplug: two disconnect sequences, the second with nothing to stop.
TEST_F(MainFrameCommandsTest, TwoDisconnectsInARow) {
    create();
    run(cmd::kDisconnect);
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::StartPicture);  // no data: the start picture returns
    EXPECT_FALSE(frame->controller().readerStarted());
    logger->unplug();  // its own device change, and a second one
    frame->events().deviceChanged();
    EXPECT_TRUE(waitFor([&] { return !frame->deviceLink().isDevicePresent(); }));
    QTest::qWait(kvx::CMainFrame::kDeviceChangeSettleMs + 50);
    EXPECT_FALSE(frame->deviceLink().isConnected());
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::StartPicture);
    EXPECT_TRUE(prompts.messageTexts().empty());
    EXPECT_EQ(enabledCommands(), kAlways + kIdle);
}

TEST_F(MainFrameCommandsTest, UnplugDuringAcquisitionShowsOneDataLossThenDisconnects) {
    create();
    acquire(5);
    logger->unplug();
    ASSERT_TRUE(waitFor([&] { return !frame->controller().readerStarted(); }));
    QTest::qWait(kvx::CMainFrame::kDeviceChangeSettleMs + 50);
    // One DATA message. The OBD link thread may have had a read under way from
    // before the START (polling is checked before each read): that read reports
    // the OBD pipe too; once polling is back on, the link is no longer connected
    // and the thread reads nothing more.
    std::vector<std::string> messages = prompts.messageTexts();
    std::erase(messages, std::string(kConnectionLostObdMessage));
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kConnectionLostDataMessage)});
    EXPECT_LE(prompts.messageTexts().size(), 2u);
    EXPECT_FALSE(frame->acquisitionRunning().load());
    EXPECT_FALSE(frame->deviceLink().isConnected());
    EXPECT_TRUE(store().hasUnsavedData());
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::TimeGraph);  // the data are held
    EXPECT_EQ(enabledCommands(), (kAlways + kIdle + kTimeGraphShown + Ids{cmd::kNewMeasurement, cmd::kSave}));

    // Plugged in again: connected in 8-channel mode, after the question about the held data.
    prompts.clear();
    prompts.answerNextMessage(PromptAnswer::No);
    logger->replug();
    ASSERT_TRUE(waitFor([&] { return frame->deviceLink().isConnected(); }));
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kModeChangeQuestion)});
    EXPECT_TRUE(checked(cmd::kChannels8));
}

// The OBD link thread runs from connect to disconnect; START stops its polling, STOP resumes it.
TEST_F(MainFrameCommandsTest, ObdLinkThreadFollowsTheConnectionAndTheAcquisition) {
    create();
    ObdLinkControl& obd = frame->controller().obdLink();
    EXPECT_TRUE(obd.started());
    EXPECT_TRUE(obd.pollingEnabled());
    acquire(2);
    EXPECT_FALSE(obd.pollingEnabled());
    run(cmd::kStop);
    EXPECT_TRUE(obd.pollingEnabled());
    run(cmd::kDisconnect);
    EXPECT_FALSE(obd.started());
    run(cmd::kConnect);
    EXPECT_TRUE(obd.started());
}

// Closing the window while acquiring stops the stream and every thread before the window goes.
TEST_F(MainFrameCommandsTest, ClosingWhileAcquiringStopsEverything) {
    create();
    acquire(3);
    frame->close();
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_FALSE(frame->controller().readerStarted());
    EXPECT_FALSE(frame->deviceLink().isConnected());
    EXPECT_FALSE(frame->acquisitionRunning().load());
    frame.reset();
    EXPECT_TRUE(prompts.messageTexts().empty());
}

TEST_F(MainFrameCommandsTest, ViewAndHelpCommands) {
    create();
    run(cmd::kStartPicture);
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::StartPicture);
    EXPECT_TRUE(checked(cmd::kStartPicture));
    run(cmd::kCursor);
    EXPECT_EQ(frame->graphWnd()->displayMode(), DisplayMode::TimeGraph);
    EXPECT_TRUE(checked(cmd::kCursor));
    EXPECT_FALSE(checked(cmd::kStartPicture));
    run(cmd::kDots);
    EXPECT_TRUE(checked(cmd::kDots));
    EXPECT_TRUE(frame->graphModel().view().dotsOnly);
    run(cmd::kDots);
    EXPECT_FALSE(checked(cmd::kDots));

    run(cmd::kDriverVersion);
    run(cmd::kFirmwareVersion);
    run(cmd::kSerialNumber);
    const auto texts = prompts.messageTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "simulated logger Version: 1.0.0.0\r\n");
    EXPECT_EQ(texts[1], "USB Firmware Version 5.2");
    EXPECT_NE(texts[2].find("KVX-SIM-0001"), std::string::npos);
}

}  // namespace
}  // namespace kvx
