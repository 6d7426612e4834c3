// The graph pane with a sample store: buffers, timer requests, fills and frames.
#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "acquisition/SampleStore.h"
#include "graph/GraphColours.h"
#include "graph/GraphModel.h"
#include "graph/Scales.h"
#include "graph/widgets/CGraphWnd.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Semaphore.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/GraphPaneHarness.h"
#include "widgets/SineBlocks.h"

namespace kvx {
namespace {

QRgb colour(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)) &
           0xFFFFFFu;
}

// The pane as the main window builds it: the fill-done events come through the
// dispatcher to the pane, which draws the frame (counted on the way).
class GraphWndTest : public ::testing::Test, public test::StoredPaneHarness {
protected:
    void SetUp() override {
        attachNewStore(1024, 768);
    }
    void TearDown() override { detachStore(); }

    // y range of the pixels of a colour inside the plot; {max, min} when there are none.
    std::pair<int, int> yRangeOf(std::uint32_t c) {
        const Rect& p = graph.layout().plot();
        const QImage& frame = graph.frameImage();
        int top = p.bottom;
        int bottom = p.top;
        for (int y = p.top; y <= p.bottom; ++y) {
            for (int x = p.left; x < p.right; ++x) {
                if ((frame.pixel(x, y) & 0xFFFFFFu) == colour(c)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return {top, bottom};
    }

};

TEST_F(GraphWndTest, KnownSinesAreDrawnAtTheirAmplitudeAroundTheirZeroLines) {
    ASSERT_TRUE(store->setChannelCount(8));
    const testing::SineSet sines = testing::defaultSines();
    testing::feedSines(*store, 8, 60, sines);  // 430 ms; the screen shows the last 100 ms
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    EXPECT_EQ(graph.lastPointCount(), 2 * graph.layout().plotWidth());

    const GraphViewState& view = model->view();
    const int plotH = graph.layout().plotHeight();
    for (int k = 0; k < 8; ++k) {
        const ChannelView& ch = view.channels[static_cast<std::size_t>(k)];
        const double vpp = scales::voltsPerPixel(ch.voltsPerDiv, plotH);
        const int swing = static_cast<int>(std::lround(sines[static_cast<std::size_t>(k)].amplitudeVolts / vpp));
        const auto [top, bottom] = yRangeOf(ch.colour);
        const Rect& p = graph.layout().plot();
        // A full period is on screen: the trace reaches both peaks, clipped to the plot.
        EXPECT_NEAR(top, std::max(p.top, ch.zeroY - swing), 2) << "channel " << k;
        EXPECT_NEAR(bottom, std::min(p.bottom, ch.zeroY + swing), 2) << "channel " << k;
    }
}

// The paint event draws the frame straight into the image it paints on, here
// one larger than the pane with the pane at an offset: the pixels are those of
// the composed frame image, and nothing outside the pane is touched.
TEST_F(GraphWndTest, PaintDrawsTheFrameStraightIntoItsTargetImage) {
    ASSERT_TRUE(store->setChannelCount(8));
    testing::feedSines(*store, 8, 60, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    const QSize pane = graph.size();
    struct Case {
        QPoint offset;
        QSize image;
    };
    const Case cases[] = {{{0, 0}, pane}, {{7, 5}, pane + QSize(19, 11)}};
    for (const Case& c : cases) {
        QImage target(c.image, QImage::Format_RGB32);
        target.fill(qRgb(1, 2, 3));
        graph.render(&target, c.offset);
        const QImage shown = target.copy(QRect(c.offset, pane));
        EXPECT_EQ(shown, graph.frameImage()) << c.offset.x();
        if (c.offset != QPoint(0, 0)) {
            EXPECT_EQ(target.pixel(0, 0), qRgb(1, 2, 3));
            EXPECT_EQ(target.pixel(c.image.width() - 1, c.image.height() - 1), qRgb(1, 2, 3));
            EXPECT_EQ(target.pixel(c.offset.x() - 1, c.offset.y() + 100), qRgb(1, 2, 3));
        }
    }
}

// The regions of the paint events a widget receives.
class PaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    std::vector<QRegion> regions;
};

// A frame drawn over the last one in the window brings only the live areas to
// the screen; anything else, or a guess that the paint finds wrong, the whole pane.
TEST_F(GraphWndTest, LiveFramesBringOnlyTheLiveAreasToTheScreen) {
    ASSERT_TRUE(store->setChannelCount(4));
    testing::feedSines(*store, 4, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    running = true;  // every tick asks for a fill of the newest data
    PaintRegions paints;
    graph.installEventFilter(&paints);
    const auto paintNow = [&] {
        paints.regions.clear();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    const QRegion whole(graph.rect());

    ASSERT_TRUE(tickUntilFrameDrawn());
    paintNow();
    ASSERT_FALSE(paints.regions.empty());
    EXPECT_EQ(paints.regions.back(), whole) << "the first frame";

    ASSERT_TRUE(tickUntilFrameDrawn());
    paintNow();
    const QRegion live = graph.liveRegion();
    EXPECT_TRUE(live.contains(QRect(graph.layout().plot().left, graph.layout().plot().top, 10, 10)));
    EXPECT_FALSE(live.contains(QPoint(graph.layout().labelBox(0).left + 2, graph.layout().labelBox(0).top + 2)));
    ASSERT_EQ(paints.regions.size(), 1u);
    EXPECT_EQ(paints.regions[0], live) << "the same view again";

    model->view().selectedChannel = 2;
    ASSERT_TRUE(tickUntilFrameDrawn());
    paintNow();
    ASSERT_EQ(paints.regions.size(), 1u);
    EXPECT_EQ(paints.regions[0], whole) << "another channel selected";

    // The view changes between the frame's request and its paint: the paint
    // draws the whole frame, and the rest of the pane follows at once.
    ASSERT_TRUE(tickUntilFrameDrawn());
    model->view().selectedChannel = 1;
    paintNow();
    ASSERT_EQ(paints.regions.size(), 2u);
    EXPECT_EQ(paints.regions[0], live);
    EXPECT_EQ(paints.regions[1], whole);

    // A small part exposed: the paint draws the live areas again, and they follow.
    graph.update(QRect(0, 0, 8, 8));
    paintNow();
    ASSERT_EQ(paints.regions.size(), 2u);
    EXPECT_EQ(paints.regions[0], QRegion(0, 0, 8, 8));
    EXPECT_TRUE((live - paints.regions[1]).isEmpty());
    graph.removeEventFilter(&paints);
    running = false;
}

TEST_F(GraphWndTest, HiddenChannelDrawsNoTrace) {
    ASSERT_TRUE(store->setChannelCount(4));
    testing::feedSines(*store, 4, 40, testing::defaultSines());
    model->view().channels[2].visible = 0;
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    const auto [top, bottom] = yRangeOf(model->view().channels[2].colour);
    EXPECT_GT(top, bottom) << "no pixel of the hidden channel's colour";
    const auto shown = yRangeOf(model->view().channels[1].colour);
    EXPECT_LT(shown.first, shown.second);
}

TEST_F(GraphWndTest, LiveTicksRequestAFillOfTheNewestDataEveryTick) {
    ASSERT_TRUE(store->setChannelCount(1));
    testing::feedSines(*store, 1, 100, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    running = true;
    ASSERT_TRUE(tickUntilFrameDrawn());
    EXPECT_GT(graph.lastPointCount(), 0);
    // A tick while running asks for a fill and forgets the old count until it arrives.
    graph.requestRepaint();
    graph.onTimerTick();
    EXPECT_EQ(graph.lastPointCount(), 0);
    EXPECT_TRUE(tickUntilFrameDrawn());
    EXPECT_GT(graph.lastPointCount(), 0);
    running = false;
}

TEST_F(GraphWndTest, StoppedTicksFillOncePerRefillThenRedrawFromTheArrays) {
    ASSERT_TRUE(store->setChannelCount(2));
    testing::feedSines(*store, 2, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    const int count = graph.lastPointCount();
    ASSERT_GT(count, 0);
    EXPECT_FALSE(graph.refillRequested());
    // No refill requested: the tick redraws at once from the arrays as they stand.
    const int fills = fillsDrawn;
    graph.requestRepaint();
    graph.onTimerTick();
    EXPECT_EQ(graph.lastPointCount(), count);
    EXPECT_EQ(fillsDrawn, fills);
    // Nothing requested: nothing happens.
    graph.onTimerTick();
    EXPECT_FALSE(graph.repaintRequested());
}

// The fill thread raises its fill-done while it holds the fill parameters, and
// at the lowest priority on a busy machine it may let go of them long after:
// a refill asked for meanwhile is turned away by the store, and the next tick
// asks for it again.
TEST_F(GraphWndTest, ARefillTurnedAwayByARunningFillIsAskedForAgainByTheNextTick) {
    ASSERT_TRUE(store->setChannelCount(1));
    testing::feedSines(*store, 1, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());
    Semaphore& fillLock = store->fillLock();
    ASSERT_TRUE(test::waitUntil([&] { return fillLock.count() != 0; }));  // the fill let go of it
    ASSERT_EQ(fillLock.wait(0), WaitResult::Signalled);                     // held as by a running fill

    model->view().timeTrack.setPosition(model->view().timeTrack.position() / 2);  // scrolled back
    graph.requestRefill();
    graph.requestRepaint();
    graph.onTimerTick();
    EXPECT_TRUE(graph.refillRequested());
    EXPECT_TRUE(graph.repaintRequested()) << "the next tick must look again";

    fillLock.release();
    const int fills = fillsDrawn;
    graph.onTimerTick();
    EXPECT_FALSE(graph.refillRequested());
    ASSERT_TRUE(test::waitUntil([&] {
        dispatcher.serveSends();
        return fillsDrawn != fills;
    }));
    EXPECT_GT(graph.lastPointCount(), 0);
}

TEST_F(GraphWndTest, SizeChangeRecreatesTheBuffersAndRedrawsTheBackground) {
    graph.resize(1280, 1024);
    EXPECT_EQ(graph.frameImage().size(), QSize(1280, 1024));
    EXPECT_EQ(graph.backgroundLayer().size(), QSize(1280, 1024));
    EXPECT_EQ(graph.layout().plot().width(), 800);
    EXPECT_EQ(graph.layout().plotHeight(), 640);
    EXPECT_TRUE(graph.refillRequested());
    EXPECT_TRUE(graph.repaintRequested());
    // The background has the new frame and grid.
    const Rect& p = graph.layout().plot();
    EXPECT_EQ(graph.backgroundLayer().pixel(p.right, p.top) & 0xFFFFFFu, colour(graphcolour::kGrid));
    EXPECT_EQ(graph.backgroundLayer().pixel(graph.layout().frame().left, p.top + 50) & 0xFFFFFFu,
              colour(graphcolour::kFrame));
    // The zero lines follow the plot: channel 1 is 3.5 divisions above the centre.
    const int mid = (p.top + p.bottom) / 2;
    EXPECT_EQ(model->view().channels[0].zeroY, mid - 7 * p.height() / 16);
}

TEST_F(GraphWndTest, DotsOnlyToggleShowsTheTimeGraph) {
    graph.setDisplayMode(DisplayMode::StartPicture);
    graph.onTimerTick();
    EXPECT_FALSE(graph.dotsOnly());
    graph.toggleDotsOnly();
    EXPECT_EQ(graph.displayMode(), DisplayMode::TimeGraph);
    EXPECT_TRUE(graph.dotsOnly());
    EXPECT_TRUE(graph.repaintRequested());
    graph.toggleDotsOnly();
    EXPECT_FALSE(graph.dotsOnly());
}

TEST_F(GraphWndTest, StartPictureModeLeavesTheTimeGraphAlone) {
    testing::feedSines(*store, 1, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::StartPicture);
    graph.onTimerTick();
    graph.onTimerTick();
    EXPECT_FALSE(store->fillThreadStarted());
    EXPECT_EQ(graph.lastPointCount(), 0);
}

// With KVX_SHOTS_DIR set, frames of the pane fed with sines are saved there to be looked at.
TEST_F(GraphWndTest, PaneShots) {
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "KVX_SHOTS_DIR not set";
    ASSERT_TRUE(store->setChannelCount(8));
    testing::feedSines(*store, 8, 200, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        graph.resize(size);
        ASSERT_TRUE(tickUntilFrameDrawn());
        const QString name = QStringLiteral("%1/pane_%2x%3.png").arg(dir).arg(size.width()).arg(size.height());
        EXPECT_TRUE(graph.frameImage().save(name));
    }
}

}  // namespace
}  // namespace kvx
