// The trigger through the real pipeline: the simulated logger's stream, the
// reader and converter threads, the store's ring and the fill thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "acquisition/ReaderThread.h"
#include "acquisition/SampleStore.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/ViewCommands.h"
#include "platform/MemoryStatus.h"
#include "simulator/SimulatedBackend.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

class LiveTriggerPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Scenario sine = logger->scenario();
        sine.channelCount = 1;
        sine.channels[0].rangeCode = logger::kRangeCode2V;
        sine.channels[0].terms = {sim::signalTerm(sim::Waveform::Sine, 3.0, 0.0, 37.0)};
        logger->setScenario(sine);
        ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
        ASSERT_TRUE(store->setChannelCount(1));
        view::applyClientSize(model.view(), layout, 1024, 768, nullptr);
        view::defaultView(model.view(), layout, nullptr, nullptr);
        model.setLayout(&layout);
        params.deviceLink = &link;
        params.convertTarget = &target;
        params.needRecordEvent = &store->needRecordEvent();
        params.prompts = &prompts;
        reader = startReaderThread(params);
        ASSERT_TRUE(protocol.startStopStream(true));
        resumeReader(params);
    }
    void TearDown() override {
        pauseReader(params);
        (void)protocol.startStopStream(false);
        signalReaderStop(params);
        (void)params.terminatedEvent.wait(10000);
        if (reader.joinable()) reader.join();
        model.setLayout(nullptr);
    }

    // One live fill; the x of every rising zero crossing of channel 1 on the
    // screen's time axis (x = plot.left + time from the screen start / column
    // time). The fill draws the extremes of column span u at plot.left + u + 2
    // (plot.left + 1 holds the first sample alone), so a crossing drawn at
    // column x happened at time axis x - 2.
    std::vector<int> risingCrossings() {
        // A request finding the fill lock busy for 50 ms is dropped (a loaded
        // machine can keep the last fill that long): ask again until one is done.
        const std::size_t before = sink.count(test::Ev::FillDone);
        bool filled = false;
        for (int attempt = 0; attempt < 40 && !filled; ++attempt) {
            model.requestFill(kLivePosition, layout.plotWidth());
            filled = sink.waitFor(test::Ev::FillDone, before + 1, 500);
        }
        EXPECT_TRUE(filled);
        const std::uint32_t count = store->shownPointCount();
        const auto& points = store->points().channel[0];
        const int zero = model.view().channels[0].zeroY;
        std::vector<int> crossings;
        // Two points per column; a rising crossing goes from a column wholly
        // below the zero line (larger y) to one that reaches above it.
        for (std::uint32_t i = 2; i + 1 < count; i += 2) {
            const bool belowBefore = points[i - 2].y > zero && points[i - 1].y > zero;
            const bool reachesAbove = std::min(points[i].y, points[i + 1].y) <= zero;
            if (belowBefore && reachesAbove) crossings.push_back(points[i].x - 2);
        }
        return crossings;
    }
    int nearestTo(const std::vector<int>& xs, int x) {
        int best = -100000;
        for (int c : xs)
            if (std::abs(c - x) < std::abs(best - x)) best = c;
        return best;
    }
    void waitForData(std::uint64_t us) {
        ASSERT_TRUE(test::waitUntil([&] { return store->totalAcquiredTime() >= us; }))
            << store->totalAcquiredTime() << " us of " << us;
    }

    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    sim::SimulatedBackend backend{logger};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    DeviceLink link{backend, prompts};
    CommandProtocol protocol{link, prompts};
    FixedMemoryStatus memory{kRingBytes + 1};
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>(memory, prompts, sink);
    GraphModel model{*store};
    std::atomic<bool> repaint{false};
    StoreConvertTarget target{*store, repaint};
    CGraphLayout layout;
    ReaderThreadParams params;
    std::thread reader;
};

TEST_F(LiveTriggerPipeline, RisingZeroCrossingStaysAtTheMarkerAndDriftsWithoutTrigger) {
    GraphViewState& view = model.view();
    ASSERT_EQ(view.usPerDivision(), 10000u);
    ASSERT_TRUE(view.trigger.enabled);
    waitForData(10 * 10000 + 200000 + 3 * logger::kPacketDurationUs);
    const int marker = view.triggerTimeMarkerX;
    for (int fill = 0; fill < 20; ++fill) {
        const std::vector<int> xs = risingCrossings();
        ASSERT_FALSE(xs.empty());
        EXPECT_LE(std::abs(nearestTo(xs, marker) - marker), 1) << "fill " << fill << " at " << nearestTo(xs, marker) - marker;
        waitForData(store->totalAcquiredTime() + 3 * logger::kPacketDurationUs);  // the stream moves on
    }
    // Off: the crossings land wherever the newest data put them.
    view.trigger.enabled = false;
    std::vector<int> offsets;
    for (int fill = 0; fill < 20; ++fill) {
        offsets.push_back(nearestTo(risingCrossings(), marker) - marker);
        waitForData(store->totalAcquiredTime() + 3 * logger::kPacketDurationUs);
    }
    const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
    EXPECT_GT(*high - *low, 2);
}

TEST_F(LiveTriggerPipeline, SettingsAreIgnoredFromFiveHundredMillisecondsPerDivision) {
    GraphViewState& view = model.view();
    view::setTimeBase(view, layout, 11);  // 500 ms/div
    logger->setUnpaced(true);  // enough data for a search: 10 x T + 0.2 s
    waitForData(10 * 500000 + 200000 + 10 * logger::kPacketDurationUs);
    // A level no sample reaches would leave a searched screen at the budget's
    // end; ignored, the screen follows the newest data by the time rule alike
    // with the trigger on and off.
    view.trigger.rawLevel = 0x7FFF;
    // Both fills must see the same data: after the STOP, wait until the reader
    // has gone idle and the converter has taken every packet it published.
    pauseReader(params);
    ASSERT_TRUE(test::waitUntil([&] { return readerSettled(params); }, 20s));
    const std::vector<int> on = risingCrossings();
    view.trigger.enabled = false;
    const std::vector<int> off = risingCrossings();
    EXPECT_EQ(on, off);
    // At 250 ms/div the same level does move the screen (the search runs).
    view::setTimeBase(view, layout, 10);
    const std::vector<int> offAt250 = risingCrossings();
    view.trigger.enabled = true;
    EXPECT_NE(risingCrossings(), offAt250);
    resumeReader(params);
}

}  // namespace
}  // namespace kvx
