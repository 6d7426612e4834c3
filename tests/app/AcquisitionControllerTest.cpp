#include "app/AcquisitionController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

#include "acquisition/PacketRing.h"
#include "acquisition/SampleStore.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/Scales.h"
#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"
#include "platform/MemoryStatus.h"
#include "platform/Semaphore.h"
#include "platform/WorkerEvents.h"
#include "SilencingBackend.h"
#include "simulator/SimulatedBackend.h"
#include "support/PendingObdLink.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

// The graph pane's part of the sequences, over a real store and layout.
class FakeGraph final : public GraphControl {
public:
    explicit FakeGraph(SampleStore& store)
        : store(store), model(store), target(store, convertedRepaint) {
        view::applyClientSize(model.view(), layout, 1024, 768, nullptr);
        view::defaultView(model.view(), layout, nullptr, nullptr);
    }
    DisplayMode displayMode() const override { return mode; }
    void setDisplayMode(DisplayMode m) override { mode = m; }
    void requestRefill() override { ++refills; }
    void requestRepaint() override { ++repaints; }
    bool cursorsShown() const override { return cursors; }
    void setCursorsShown(bool shown) override { cursors = shown; }
    bool dotsOnly() const override { return model.view().dotsOnly; }
    void toggleDotsOnly() override {
        mode = DisplayMode::TimeGraph;
        model.view().dotsOnly = !model.view().dotsOnly;
        ++repaints;
    }
    void defaultView() override { view::defaultView(model.view(), layout, nullptr, nullptr); }
    bool readDividers(ChannelDividerSource& source) override {
        ++dividerReads;
        return view::readDividers(model.view(), layout, source, model.decoderRanges());
    }
    void setChannelCount(int n) override { (void)model.setChannelCount(n); }
    bool triggerEnabled() const override { return model.view().trigger.enabled; }
    void keepPicture(std::uint64_t before) override {
        model.showScreenStartingBeforeEnd(before);
        ++refills;
    }
    ConvertTarget* convertTarget() override { return &target; }

    SampleStore& store;
    GraphModel model;
    CGraphLayout layout;
    std::atomic<bool> convertedRepaint{false};  // the converter's requests
    StoreConvertTarget target;
    DisplayMode mode = DisplayMode::StartPicture;
    bool cursors = false;
    int refills = 0;
    int repaints = 0;
    int dividerReads = 0;
};

// The file steps of the sequences: a save that gives `savedPath` (empty: cancelled
// or failed), and a finished recording that leaves the data unsaved.
class FakeFiles final : public FileCommandHooks {
public:
    explicit FakeFiles(SampleStore& store) : store(store) {}
    std::string saveBeforeClearing() override {
        ++saves;
        return savedPath;
    }
    void finishRecording() override { store.setUnsavedData(true); }
    void acquisitionStarted() override {}

    SampleStore& store;
    std::string savedPath;
    int saves = 0;
};

class AcquisitionControllerTest : public ::testing::Test {
protected:
    AcquisitionControllerTest()
        : backend(std::make_unique<sim::SimulatedBackend>(logger)),
          link(backend, prompts, &sink),
          protocol(link, prompts),
          store(memory, prompts, sink),
          graph(store),
          files(store),
          controller({link, protocol, store, graph, prompts, running, nullptr, obdLink, files}) {}

    // Runs START and waits until the store holds `blocks` blocks.
    void acquire(std::uint32_t blocks) {
        deliveredBeforeStart = logger->packetsProduced() - logger->packetsLost();
        ASSERT_TRUE(controller.start());
        test::waitUntil([&] { return store.heldBlocks() >= blocks; }, 5s);
        ASSERT_GE(store.heldBlocks(), blocks);
    }

    // After a STOP: waits until every packet the logger delivered since the
    // START is in the store. The reader may have had one in hand when the STOP
    // went out, and the converter may still have some in the packet ring.
    void waitForTrailingPackets() {
        const std::uint64_t delivered = logger->packetsProduced() - logger->packetsLost() - deliveredBeforeStart;
        const std::uint64_t expected = delivered * logger::kPacketDurationUs;
        test::waitUntil([&] { return store.totalAcquiredTime() >= expected; }, 10s);
        ASSERT_EQ(store.totalAcquiredTime(), expected);
    }

    // One fill of `position` over the plot (the model on the graph's layout):
    // channel 1's points. A request that finds the fill busy is asked again.
    std::vector<PixelPoint> fillChannel1(std::uint64_t position) {
        const std::uint16_t columns = static_cast<std::uint16_t>(graph.layout.plotWidth());
        const std::size_t before = sink.count(test::Ev::FillDone);
        bool filled = false;
        for (int attempt = 0; attempt < 40 && !filled; ++attempt) {
            graph.model.requestFill(position, columns);
            filled = sink.waitFor(test::Ev::FillDone, before + 1, 500);
        }
        EXPECT_TRUE(filled);
        const auto& channel = store.points().channel[0];
        return std::vector<PixelPoint>(channel.begin(), channel.begin() + store.shownPointCount());
    }

    // Channel 1 a 40 ms pulse of 3 V once every 2 s, with noise of 0.2 V so
    // that no two pulses draw the same points (0.2 s at the speed
    // factor 10; the FIFO deep enough that a descheduled reader loses
    // nothing), shown at 100 ms/div, so that every search, a screen's 1 s
    // apart, sees each pulse; the trigger on its rising edge at 1.5 V in `mode`.
    void pulseEveryTwoSeconds(TriggerMode mode) {
        sim::Scenario pulse = logger->scenario();
        pulse.channels[0].rangeCode = logger::kRangeCode2V;
        pulse.channels[0].terms = {sim::signalTerm(sim::Waveform::Pulse, 3.0, 0.0, 0.5, 0.02, 180.0),
                                   sim::signalTerm(sim::Waveform::Noise, 0.2, 0.0)};
        logger->setScenario(pulse);
        logger->setSpeedFactor(10.0);
        logger->setFifoPackets(8192);
        controller.connect();
        graph.model.setLayout(&graph.layout);
        view::setTimeBase(graph.model.view(), graph.layout, kStep100msPerDivision);
        TriggerSettings settings = graph.model.view().trigger;
        settings.mode = mode;
        settings.level = kPulseLevel;
        settings.rawLevel = trigger::rawLevelOf(kPulseLevel);
        trigger::setTrigger(graph.model.view(), graph.layout, settings);
    }
    static constexpr double kPulseLevel = 1.5;
    static constexpr int kStep100msPerDivision = 9;

    // The time axis x of every rising crossing of the pulse level by channel
    // 1's points (a column wholly below it, then one reaching it): the fill
    // draws the extremes of column span u at plot.left + u + 2, so a crossing
    // drawn at x happened at x - 2.
    std::vector<int> levelCrossings(const std::vector<PixelPoint>& points) const {
        const ChannelView& channel = graph.model.view().channels[0];
        const double vpp = scales::voltsPerPixel(channel.voltsPerDiv, graph.layout.plotHeight());
        const double level = channel.zeroY - kPulseLevel / vpp;
        std::vector<int> crossings;
        for (std::size_t i = 2; i + 1 < points.size(); i += 2) {
            const bool belowBefore = points[i - 2].y > level && points[i - 1].y > level;
            const bool reaches = std::min(points[i].y, points[i + 1].y) <= level;
            if (belowBefore && reaches) crossings.push_back(points[i].x - 2);
        }
        return crossings;
    }
    // Whether the screen's one rising pulse edge lies on the trigger time marker's column.
    void expectPulseAtTheMarker(const std::vector<PixelPoint>& points) const {
        const std::vector<int> crossings = levelCrossings(points);
        ASSERT_EQ(crossings.size(), 1u);  // a screen of 1 s holds one pulse
        EXPECT_LE(std::abs(crossings[0] - graph.model.view().triggerTimeMarkerX), 1)
            << crossings[0] << " against the marker at " << graph.model.view().triggerTimeMarkerX;
    }

    // The notifications the link posted since the last call, delivered as the window would.
    void deliverNew() {
        const auto notes = sink.notes();
        for (std::size_t i = seen; i < notes.size(); ++i) {
            if (notes[i].event == test::Ev::ConnectionLost) controller.onConnectionLost(static_cast<LinkPipe>(notes[i].value));
            if (notes[i].event == test::Ev::DeviceChanged) controller.onDeviceChange();
        }
        seen = notes.size();
    }

    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    test::SilencingBackend backend;
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    DeviceLink link;
    CommandProtocol protocol;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    SampleStore store;
    FakeGraph graph;
    FakeFiles files;
    test::PendingObdLink obdLink;
    std::atomic<bool> running{false};
    AcquisitionController controller;
    std::size_t seen = 0;
    std::uint64_t deliveredBeforeStart = 0;
};

TEST_F(AcquisitionControllerTest, ConnectOpensThePipesStartsTheReaderAndSelectsEightChannels) {
    sim::Scenario two = logger->scenario();
    two.channelCount = 2;
    logger->setScenario(two);
    controller.connect();
    EXPECT_TRUE(link.isConnected());
    EXPECT_TRUE(controller.readerStarted());
    EXPECT_FALSE(controller.readerParams().running.load());
    EXPECT_TRUE(controller.obdLink().started());
    EXPECT_TRUE(controller.obdLink().pollingEnabled());
    EXPECT_EQ(logger->channelCount(), 8);
    EXPECT_EQ(store.channelCount(), 8);
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);
    EXPECT_EQ(graph.dividerReads, 1);
    EXPECT_TRUE(prompts.messageTexts().empty());
    // Connected already: a second connect changes nothing.
    controller.connect();
    EXPECT_EQ(graph.dividerReads, 1);
}

TEST_F(AcquisitionControllerTest, PipesThatDoNotOpenStartNoThread) {
    backend.refuseOpen = true;
    controller.connect();
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(controller.readerStarted());
    EXPECT_FALSE(controller.obdLink().started());
    EXPECT_EQ(prompts.messageTexts().size(), 1u);  // the link's own message
    EXPECT_EQ(graph.dividerReads, 0);
    backend.refuseOpen = false;
    controller.connect();
    EXPECT_TRUE(controller.readerStarted());
}

// A device change that leaves the logger attached and connected changes nothing.
TEST_F(AcquisitionControllerTest, DeviceChangeOfAnotherDeviceChangesNothing) {
    controller.connect();
    acquire(2);
    controller.onDeviceChange();
    EXPECT_TRUE(link.isConnected());
    EXPECT_TRUE(running.load());
    EXPECT_TRUE(controller.readerStarted());
    EXPECT_TRUE(prompts.messageTexts().empty());
    controller.disconnect();
}

// A mode command the logger does not take keeps the old count; the memory is cleared already.
TEST_F(AcquisitionControllerTest, ModeCommandThatFailsKeepsTheChannelCount) {
    controller.connect();
    acquire(3);
    ASSERT_TRUE(controller.stop());
    waitForTrailingPackets();
    backend.silent = true;
    prompts.answerNextMessage(PromptAnswer::No);
    controller.channelMode(2);
    EXPECT_EQ(store.channelCount(), 8);
    EXPECT_EQ(logger->channelCount(), 8);
    EXPECT_EQ(store.totalAcquiredTime(), 0u);
    backend.silent = false;
    controller.disconnect();
}

TEST_F(AcquisitionControllerTest, StartStreamsIntoTheStoreAndStopFreezesIt) {
    controller.connect();
    store.setUnsavedData(false);
    acquire(20);
    EXPECT_TRUE(running.load());
    EXPECT_TRUE(logger->isStreaming());
    EXPECT_TRUE(controller.readerParams().running.load());
    EXPECT_FALSE(controller.obdLink().pollingEnabled());  // OBD answers come inside the stream

    ASSERT_TRUE(controller.stop());
    EXPECT_FALSE(running.load());
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_FALSE(controller.readerParams().running.load());
    EXPECT_TRUE(controller.obdLink().pollingEnabled());
    EXPECT_TRUE(store.hasUnsavedData());  // finishing without a recording
    waitForTrailingPackets();  // packets already read are converted
    const std::uint64_t total = store.totalAcquiredTime();
    std::this_thread::sleep_for(100ms);  // a window for more data, which must not come
    EXPECT_EQ(store.totalAcquiredTime(), total);
    EXPECT_GT(total, 0u);

    // A new START clears the memory first.
    acquire(1);
    EXPECT_LT(store.totalAcquiredTime(), total);
    EXPECT_FALSE(store.hasUnsavedData());
    controller.disconnect();
}

// What is stored never follows the display: Default View during an acquisition
// at 0.2 V/div leaves the stored volts of a DC input as they were, and the
// display reads the logger's ranges again.
TEST_F(AcquisitionControllerTest, DefaultViewDuringAcquisitionKeepsTheStoredVolts) {
    sim::Scenario dc = logger->scenario();
    for (sim::ScenarioChannel& channel : dc.channels) {
        channel.rangeCode = logger::kRangeCode02V;
        channel.terms = {sim::signalTerm(sim::Waveform::Dc, 0.0, 0.5)};
    }
    logger->setScenario(dc);
    controller.connect();
    acquire(5);
    const std::uint32_t before = store.writeIndex();
    const std::uint16_t first = store.block(store.oldestIndex()).samples[0];
    EXPECT_NEAR(scales::storedToVolts(first), 0.5, 0.01);

    const int readsBefore = graph.dividerReads;
    controller.defaultView();
    EXPECT_EQ(graph.dividerReads, readsBefore + 1);
    EXPECT_DOUBLE_EQ(graph.model.view().channels[0].voltsPerDiv, 0.2);  // the logger's range again

    test::waitUntil([&] { return ((store.writeIndex() - before) & kRingMask) >= 5; }, 5s);
    ASSERT_TRUE(controller.stop());
    waitForTrailingPackets();
    const std::uint32_t held = store.heldBlocks();
    ASSERT_GE(((store.writeIndex() - before) & kRingMask), 5u);
    for (std::uint32_t i = 0; i < held; ++i) {
        const SampleBlock& block = store.block(store.oldestIndex() + i);
        ASSERT_EQ(block.samples[0], first) << "block " << i;
        ASSERT_EQ(block.samples[logger::kSamplesPerPacket - 1], first) << "block " << i;
    }
    controller.disconnect();
}

// The same fault with no divider read to mend it: the decoder's ranges alone decide.
TEST(DecoderRangesAgainstTheDisplay, DefaultViewChangesNoDecoderRange) {
    GraphViewState state;
    CGraphLayout layout;
    DecoderRanges ranges;
    ranges.setRangeCode(0, logger::kRangeCode02V);
    state.channels[0].x10 = 1;
    ranges.setX10From(state.channels);
    view::defaultView(state, layout, nullptr, &ranges);
    EXPECT_DOUBLE_EQ(state.channels[0].voltsPerDiv, 2.0);
    EXPECT_EQ(ranges.rangeCode(0), logger::kRangeCode02V);
    EXPECT_FALSE(ranges.x10(0));  // the x10 marks follow the records
}

// START while the logger does not take the stream command: nothing changes.
TEST_F(AcquisitionControllerTest, StartThatTheLoggerDoesNotTakeChangesNothing) {
    controller.connect();
    backend.silent = true;
    EXPECT_FALSE(controller.start());
    EXPECT_FALSE(running.load());
    EXPECT_FALSE(controller.readerParams().running.load());
    EXPECT_TRUE(controller.obdLink().pollingEnabled());
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_TRUE(link.isConnected());
    const CommandContext c = controller.context();
    EXPECT_FALSE(commandRule(cmd::kStop, c).enabled);
    EXPECT_TRUE(commandRule(cmd::kStart, c).enabled);
    // A STOP that cannot be sent keeps the acquisition state as it is.
    backend.silent = false;
    acquire(1);
    backend.silent = true;
    EXPECT_FALSE(controller.stop());
    EXPECT_TRUE(running.load());
    EXPECT_TRUE(commandRule(cmd::kStop, controller.context()).enabled);
    // Disconnect does not leave the flags behind it, though.
    controller.disconnect();
    EXPECT_FALSE(running.load());
    EXPECT_FALSE(controller.readerStarted());
    EXPECT_TRUE(store.hasUnsavedData());
}

// STOP keeps the picture the last live fill showed, triggered or at the live
// end, instead of jumping to the oldest block: the browse fill after it draws
// the same points, and the time track can go back from there.
TEST_F(AcquisitionControllerTest, StopKeepsThePictureOnScreen) {
    GraphModel& model = graph.model;
    model.setLayout(&graph.layout);
    const auto fill = [&](std::uint64_t position) { return fillChannel1(position); };
    // A slow sine, so that no two screens of the run draw the same points.
    sim::Scenario slow = logger->scenario();
    slow.channels[0].terms = {sim::signalTerm(sim::Waveform::Sine, 3.0, 0.0, 0.5)};
    logger->setScenario(slow);
    for (const bool triggered : {true, false}) {
        SCOPED_TRACE(triggered ? "triggered" : "live end");
        controller.connect();
        model.view().trigger.enabled = triggered;
        acquire(80);  // more than a screen of 10 ms/div and the live lag
        const std::vector<PixelPoint> live = fill(kLivePosition);
        ASSERT_FALSE(live.empty());
        ASSERT_TRUE(controller.stop());
        const std::uint64_t position = model.view().timeTrack.position();
        EXPECT_GT(position, 5 * std::uint64_t{model.view().usPerDivision()});  // not the oldest data
        EXPECT_EQ(fill(position), live);

        model.view().timeTrack.step(model.view().usPerDivision(), CTimeTrack::Direction::Back);
        EXPECT_EQ(model.view().timeTrack.position(), position - model.view().usPerDivision());
        controller.disconnect();
    }
    model.setLayout(nullptr);
}

// "Normál" through the whole pipeline: a screen shows nothing before the
// first pulse; a new pulse is shown with its edge at the marker; the fills
// between two pulses give that same picture again, and the status waits.
TEST_F(AcquisitionControllerTest, NormalTriggerKeepsTheLastPulseUntilTheNext) {
    pulseEveryTwoSeconds(TriggerMode::Normal);
    ASSERT_TRUE(controller.start());
    std::vector<PixelPoint> shown;
    int pulses = 0;
    int kept = 0;         // fills since the last pulse
    int keptBetween = 0;  // the most fills seen between two pulses
    for (int k = 0; k < 3000 && (pulses < 2 || keptBetween == 0); ++k) {
        const std::vector<PixelPoint> points = fillChannel1(kLivePosition);
        if (!store.triggerWaiting()) {
            SCOPED_TRACE(testing::Message() << "pulse " << pulses);
            expectPulseAtTheMarker(points);
            if (pulses > 0) keptBetween = std::max(keptBetween, kept);
            shown = points;
            kept = 0;
            ++pulses;
        } else if (pulses == 0) {
            ASSERT_TRUE(points.empty()) << "a picture before the first pulse";
        } else {
            ASSERT_EQ(points, shown) << "fill " << kept << " after pulse " << pulses;
            ++kept;
        }
    }
    EXPECT_GE(pulses, 2);
    EXPECT_GT(keptBetween, 0);
    EXPECT_TRUE(running.load());
    controller.disconnect();
    graph.model.setLayout(nullptr);
}

// "Egyszeri" through the whole pipeline: the first pulse ends the shot (the
// fill thread says so once); the live screen keeps it; the stop the window
// then runs leaves the logger stopped and shows that same picture, with the
// pulse's edge at the marker.
TEST_F(AcquisitionControllerTest, SingleShotStopsWithThePulseAtTheMarker) {
    pulseEveryTwoSeconds(TriggerMode::Single);
    store.setTriggerEvents(&sink);
    ASSERT_TRUE(controller.start());
    std::vector<PixelPoint> caught;
    for (int k = 0; k < 3000 && sink.count(test::Ev::SingleShotCaught) == 0; ++k) {
        caught = fillChannel1(kLivePosition);
        if (sink.count(test::Ev::SingleShotCaught) == 0) {
            ASSERT_TRUE(store.triggerWaiting());
        }
    }
    ASSERT_EQ(sink.count(test::Ev::SingleShotCaught), 1u);
    expectPulseAtTheMarker(caught);
    EXPECT_FALSE(store.triggerWaiting());
    // Until the stop comes the live screen stays, whatever the stream brings:
    // here the next pulse, 2 s on, which every search sees pass its second.
    const std::uint64_t total = store.totalAcquiredTime();
    while (store.totalAcquiredTime() < total + 2'500'000) ASSERT_EQ(fillChannel1(kLivePosition), caught);

    controller.onSingleShotCaught();
    EXPECT_FALSE(running.load());
    EXPECT_FALSE(logger->isStreaming());
    EXPECT_EQ(fillChannel1(graph.model.view().timeTrack.position()), caught);
    EXPECT_EQ(sink.count(test::Ev::SingleShotCaught), 1u);
    controller.onSingleShotCaught();  // a late one after a STOP of the user's changes nothing
    EXPECT_FALSE(running.load());
    controller.disconnect();
    graph.model.setLayout(nullptr);
}

// The mode-change question and its three answers, with data held.
// A STOP returns only once the stopped stream's packets are all in the store
// (or counted as dropped by a full packet ring), so a mode change right after it
// cannot receive a late block decoded with the new channel count.
TEST_F(AcquisitionControllerTest, StopLeavesNoPacketOnItsWayIntoTheStore) {
    controller.connect();
    const auto droppedBefore = PacketRing::program().droppedPackets();
    acquire(20);
    // Hold the converter back, so that packets wait in the ring when STOP comes.
    ASSERT_EQ(store.bufferLock().wait(2000), WaitResult::Signalled);
    test::waitUntil([&] { return PacketRing::program().heldPackets() >= 2; }, 5s);
    ASSERT_GE(PacketRing::program().heldPackets(), 2u);
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);  // the stand-in holder keeps the converter back
        store.bufferLock().release();
    });
    ASSERT_TRUE(controller.stop());
    releaser.join();
    const std::uint64_t delivered = logger->packetsProduced() - logger->packetsLost() - deliveredBeforeStart;
    const std::uint64_t dropped = PacketRing::program().droppedPackets() - droppedBefore;
    EXPECT_EQ(store.totalAcquiredTime() / logger::kPacketDurationUs + dropped, delivered);

    prompts.answerNextMessage(PromptAnswer::No);
    controller.channelMode(2);
    std::this_thread::sleep_for(100ms);  // a window for data, which must not come
    EXPECT_EQ(store.totalAcquiredTime(), 0u);
    EXPECT_EQ(store.heldBlocks(), 0u);
    controller.disconnect();
}

TEST_F(AcquisitionControllerTest, ModeChangeWithDataHeldAsksFirst) {
    // Yes saves first; a save that did not happen keeps data and mode.
    struct Case {
        PromptAnswer answer;
        std::string savedPath;
        int saves;
        bool changes;
    };
    for (const Case& c : {Case{PromptAnswer::Cancel, "", 0, false}, Case{PromptAnswer::No, "", 0, true},
                          Case{PromptAnswer::Yes, "/saved.VNdat", 1, true}, Case{PromptAnswer::Yes, "", 1, false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        files.savedPath = c.savedPath;
        files.saves = 0;
        controller.connect();
        acquire(5);
        ASSERT_TRUE(controller.stop());
        waitForTrailingPackets();
        const std::uint64_t total = store.totalAcquiredTime();
        prompts.clear();
        prompts.answerNextMessage(c.answer);
        controller.channelMode(2);
        ASSERT_EQ(prompts.shown().size(), 1u);
        const auto shown = prompts.shown()[0];
        EXPECT_EQ(shown.text, kModeChangeQuestion);
        EXPECT_EQ(shown.icon, MessageIcon::Question);
        EXPECT_EQ(shown.buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(store.channelCount(), c.changes ? 2 : 8);
        EXPECT_EQ(logger->channelCount(), c.changes ? 2 : 8);
        EXPECT_EQ(store.totalAcquiredTime(), c.changes ? 0 : total);
        EXPECT_EQ(files.saves, c.saves);
        controller.disconnect();
        // Without data the mode changes without a question (after Cancel the
        // data are still held, so the connect asks and clears them).
        prompts.clear();
        prompts.answerNextMessage(PromptAnswer::No);
        controller.connect();
        EXPECT_EQ(prompts.messageTexts().size(), c.changes ? 0u : 1u);
        prompts.clear();
        controller.channelMode(4);
        EXPECT_TRUE(prompts.messageTexts().empty());
        EXPECT_EQ(store.channelCount(), 4);
        controller.disconnect();
    }
}

// Connecting with data held runs the 8-channel command, which asks first.
TEST_F(AcquisitionControllerTest, ConnectWithDataHeldAsksTheSaveQuestion) {
    controller.connect();
    acquire(5);
    controller.disconnect();  // stops, keeps the data and the time graph
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);
    EXPECT_GT(store.totalAcquiredTime(), 0u);
    prompts.clear();
    prompts.answerNextMessage(PromptAnswer::Cancel);
    controller.connect();
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kModeChangeQuestion)});
    EXPECT_TRUE(link.isConnected());
    EXPECT_GT(store.totalAcquiredTime(), 0u);  // Cancel keeps the data
    controller.disconnect();
}

TEST_F(AcquisitionControllerTest, TwoDisconnectsInARow) {
    controller.connect();
    controller.disconnect();
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(controller.readerStarted());
    EXPECT_FALSE(controller.obdLink().started());
    EXPECT_EQ(graph.mode, DisplayMode::StartPicture);  // no data held: the start picture
    controller.disconnect();
    EXPECT_FALSE(link.isConnected());
    EXPECT_TRUE(prompts.messageTexts().empty());
    // And a connect afterwards makes everything anew.
    controller.connect();
    EXPECT_TRUE(controller.readerStarted());
    acquire(2);
    controller.disconnect();
}

// Unplug while acquiring: one (DATA) message, the acquisition state ends, the
// device change then disconnects; plugging in again connects in 8-channel mode.
TEST_F(AcquisitionControllerTest, UnplugDuringAcquisitionThenReplug) {
    backend.setDeviceChangeCallback([this] { sink.deviceChanged(); });
    controller.connect();
    acquire(5);
    logger->unplug();
    test::waitUntil([&] { return sink.count(test::Ev::ConnectionLost, 2) != 0; }, 3s);
    deliverNew();
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kConnectionLostDataMessage)});
    EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::Error);
    EXPECT_FALSE(running.load());
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(controller.readerStarted());  // the device change disconnected
    EXPECT_TRUE(store.hasUnsavedData());
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);  // data held: the time graph stays

    prompts.clear();
    prompts.answerNextMessage(PromptAnswer::No);  // the mode question: data are held
    logger->replug();
    deliverNew();
    EXPECT_TRUE(link.isConnected());
    EXPECT_TRUE(controller.readerStarted());
    EXPECT_EQ(store.channelCount(), 8);
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{std::string(kModeChangeQuestion)});
    controller.disconnect();
}

TEST_F(AcquisitionControllerTest, ConnectionLostMessagesByPipe) {
    struct Case {
        LinkPipe pipe;
        const char* text;
    };
    for (const Case& c : {Case{LinkPipe::Cmd, "A kapcsolat megszakadt az interfésszel.(CMD)"},
                          Case{LinkPipe::Data, "A kapcsolat megszakadt az interfésszel.(DATA)"},
                          Case{LinkPipe::Obd, "A kapcsolat megszakadt az interfésszel.(OBD)"},
                          Case{static_cast<LinkPipe>(7), nullptr}}) {
        SCOPED_TRACE(static_cast<int>(c.pipe));
        prompts.clear();
        graph.refills = 0;
        running = true;  // as though acquiring: every pipe ends the acquisition state
        controller.onConnectionLost(c.pipe);
        if (c.text) {
            EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{c.text});
        } else {
            EXPECT_TRUE(prompts.messageTexts().empty());
        }
        EXPECT_FALSE(running.load());
        EXPECT_TRUE(store.hasUnsavedData());
        EXPECT_GT(graph.refills, 0);
        // A second notification finds nothing running.
        graph.refills = 0;
        store.setUnsavedData(false);
        controller.onConnectionLost(c.pipe);
        EXPECT_FALSE(store.hasUnsavedData());
    }
}

TEST_F(AcquisitionControllerTest, ViewCommands) {
    controller.toggleCursors();
    EXPECT_TRUE(graph.cursors);
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);
    controller.toggleCursors();
    EXPECT_FALSE(graph.cursors);
    controller.showStartPicture();
    EXPECT_EQ(graph.mode, DisplayMode::StartPicture);
    controller.toggleDots();
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);
    EXPECT_TRUE(graph.dotsOnly());
    controller.showStartPicture();
    graph.model.view().channels[0].offset = 1.5;
    controller.defaultView();
    EXPECT_EQ(graph.mode, DisplayMode::TimeGraph);
    EXPECT_NE(graph.model.view().channels[0].offset, 1.5);
    const CommandContext c = controller.context();
    EXPECT_EQ(commandRule(cmd::kDots, c).checked, std::optional<bool>(true));
    EXPECT_EQ(commandRule(cmd::kTimeGraph, c).checked, std::optional<bool>(true));
    EXPECT_EQ(commandRule(cmd::kStartPicture, c).checked, std::optional<bool>(false));
}

}  // namespace
}  // namespace kvx
