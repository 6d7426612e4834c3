// The graph pane on a dense screen: run with --scale-factor=X above 1 (the
// test's CTest entries give 2, 1.5 and 1.25), where the pane's images have the screen's own
// pixels while its layout, input and update regions stay in client pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "acquisition/SampleStore.h"
#include "graph/GraphColours.h"
#include "graph/GraphModel.h"
#include "graph/Scales.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/PaintHelpers.h"
#include "platform/MemoryStatus.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/GraphPaneHarness.h"
#include "widgets/SineBlocks.h"

namespace kvx {
namespace {

QRgb rgbOf(std::uint32_t c) {
    return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)) &
           0xFFFFFFu;
}

// The image pixels of `image` inside `area` (image pixels) that have colour `c`, as their bounding box.
Rect inkOf(const QImage& image, const Rect& area, std::uint32_t c) {
    Rect ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == rgbOf(c)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

class HiDpiGraphWndTest : public ::testing::Test, public test::StoredPaneHarness {
protected:
    void SetUp() override {
        ratio = graph.devicePixelRatioF();
        ASSERT_GT(ratio, 1.0) << "run with QT_SCALE_FACTOR above 1";
        attachNewStore(1000, 700);
    }
    void TearDown() override { detachStore(); }
    Rect pixelsOf(const Rect& r) const { return paint::toImagePixels(r, ratio); }
    void mouseClick(QPoint p, Qt::MouseButton button) {
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(p), graph.mapToGlobal(QPointF(p)), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&graph, &event);
        }
    }

    double ratio = 1.0;
};

// Channel 1 steady at +1 V, channel 2 a sine: the steady trace is one image
// row thin, on the row its volts give at the image's own density, and the
// sine reaches its peaks at that density.
TEST_F(HiDpiGraphWndTest, TracesAreDrawnOneImagePixelThinAtTheScreensDensity) {
    ASSERT_TRUE(store->setChannelCount(2));
    testing::SineSet sines{};
    sines[0] = testing::SineChannel{0.0, 20000.0, 0.0};
    sines[1] = testing::SineChannel{2.0, 20000.0, 0.0};
    testing::feedSines(*store, 2, 60, sines);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());

    const QImage& frame = graph.frameImage();
    EXPECT_EQ(frame.size(), graph.size() * ratio);
    EXPECT_EQ(frame.devicePixelRatio(), ratio);

    const Rect& plot = graph.layout().plot();
    const Rect plotPixels = pixelsOf(plot);
    const ChannelView& steady = model->view().channels[0];
    const int zeroRow = static_cast<int>(std::lround(steady.zeroY * ratio));
    // Away from the plot's ends, every image column has exactly one pixel of the trace.
    for (int x = plotPixels.left + 8; x < plotPixels.right - 8; ++x) {
        int count = 0;
        int row = -1;
        for (int y = plotPixels.top; y < plotPixels.bottom; ++y)
            if ((frame.pixel(x, y) & 0xFFFFFFu) == rgbOf(steady.colour)) {
                ++count;
                row = y;
            }
        ASSERT_EQ(count, 1) << "column " << x;
        ASSERT_EQ(row, zeroRow) << "column " << x;
    }

    const ChannelView& sine = model->view().channels[1];
    const double voltsPerRow = scales::voltsPerPixel(sine.voltsPerDiv, plot.height()) / ratio;
    const int swing = static_cast<int>(std::lround(2.0 / voltsPerRow));
    const Rect ink = inkOf(frame, plotPixels, sine.colour);
    const int sineZero = static_cast<int>(std::lround(sine.zeroY * ratio));
    EXPECT_NEAR(ink.top, sineZero - swing, 2);
    EXPECT_NEAR(ink.bottom - 1, sineZero + swing, 2);
}

// The model's math channel reaches the pane's frame: the fill writes its
// points in image rows, the pane draws them one image pixel thin in its colour,
// swinging as its own scale says (here −B of a 2 V sine at 1 V per division).
TEST_F(HiDpiGraphWndTest, MathTraceIsDrawnFromTheModelsMathChannelAtTheScreensDensity) {
    ASSERT_TRUE(store->setChannelCount(2));
    testing::SineSet sines{};
    sines[1] = testing::SineChannel{2.0, 20000.0, 0.0};
    testing::feedSines(*store, 2, 60, sines);
    const Rect& plot = graph.layout().plot();
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Negate;
    math.sourceA = 1;
    math.colour = rgbColour(64, 224, 208);
    math.unitsPerDiv = 1.0;
    math.zeroDivisions = 2.0;  // a quarter of the plot down
    model->setMathChannel(math);
    ASSERT_NEAR(model->mathChannel().zeroY, plot.top + plot.height() / 4.0, 1.0);
    graph.setDisplayMode(DisplayMode::TimeGraph);
    ASSERT_TRUE(tickUntilFrameDrawn());

    const QImage& frame = graph.frameImage();
    const Rect plotPixels = pixelsOf(plot);
    const double unitsPerRow = 1.0 * 8 / plot.height() / ratio;
    const int swing = static_cast<int>(std::lround(2.0 / unitsPerRow));
    const int zeroRow = static_cast<int>(std::lround(model->mathChannel().zeroY * ratio));
    const Rect ink = inkOf(frame, plotPixels, math.colour);
    EXPECT_NEAR(ink.top, zeroRow - swing, 2);
    EXPECT_NEAR(ink.bottom - 1, zeroRow + swing, 2);
    EXPECT_LE(ink.left, plotPixels.left + 4);
    EXPECT_GE(ink.right, plotPixels.right - 4);
    // Its zero marker lies at its zero line in the zero strip.
    const Rect strip = pixelsOf(graph.layout().zeroStrip());
    const Rect marker = inkOf(frame, strip, math.colour);
    EXPECT_NEAR((marker.top + marker.bottom) / 2.0, zeroRow, 2.0 * ratio);

    // Switched off while it is the readout channel: nothing of it is drawn,
    // and channel 1 is selected again.
    ASSERT_EQ(view::selectMathChannel(model->view(), math), 0);
    math.enabled = false;
    model->setMathChannel(math);
    EXPECT_EQ(model->view().selectedChannel, 0);
    graph.requestRefill();
    ASSERT_TRUE(tickUntilFrameDrawn());
    EXPECT_TRUE(inkOf(graph.frameImage(), Rect{0, 0, frame.width(), frame.height()}, math.colour).isEmpty());
}

// A click lands on the client pixel under the pointer; the cursor lines and
// the label texts are drawn where the client geometry puts them.
TEST_F(HiDpiGraphWndTest, CursorsAndLabelsLieWhereTheClientGeometryPutsThem) {
    ASSERT_TRUE(store->setChannelCount(4));
    testing::feedSines(*store, 4, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    graph.setCursorsShown(true);
    const Rect& plot = graph.layout().plot();
    mouseClick({plot.left + 123, plot.top + 45}, Qt::LeftButton);
    mouseClick({plot.left + 321, plot.top + 54}, Qt::RightButton);
    const GraphViewState& view = model->view();
    ASSERT_EQ(view.cursorAX, 123);
    ASSERT_EQ(view.cursorAY, 45);
    ASSERT_EQ(view.cursorBX, 321);
    ASSERT_TRUE(tickUntilFrameDrawn());
    const QImage& frame = graph.frameImage();

    // The cursor lines: a client pixel's pen, centred where the client
    // geometry puts them in the image (the trace of that column lies under them).
    const Rect plotPixels = pixelsOf(plot);
    const double columnA = (plot.left + 123) * ratio;
    const Rect inkA = inkOf(frame, Rect{plotPixels.left, plotPixels.top + 4, plotPixels.right, plotPixels.top + 5},
                            graphcolour::kCursorA);
    EXPECT_NEAR((inkA.left + inkA.right) / 2.0, columnA, 1.0);
    EXPECT_LE(inkA.width(), std::ceil(ratio) + 1);
    EXPECT_TRUE(inkA.contains(static_cast<int>(std::floor(columnA)), plotPixels.top + 4));
    const double rowB = (plot.top + 54) * ratio;
    const Rect inkB = inkOf(frame, Rect{plotPixels.left + 2, plotPixels.top, plotPixels.left + 3, plotPixels.bottom},
                            graphcolour::kCursorB);
    EXPECT_NEAR((inkB.top + inkB.bottom) / 2.0, rowB, 1.0);
    EXPECT_LE(inkB.height(), std::ceil(ratio) + 1);

    // Each channel's short name lies inside its label box, at the screen's density:
    // the text has edges between the two image pixels of a client pixel.
    for (int k = 0; k < 4; ++k) {
        const Rect box = pixelsOf(graph.layout().labelBox(k));
        const std::uint32_t colour = view.channels[static_cast<std::size_t>(k)].colour;
        const Rect ink = inkOf(frame, box.grown(-1), colour);
        ASSERT_FALSE(ink.isEmpty()) << "channel " << k;
        const Rect around = box.grown(static_cast<int>(3 * ratio)).intersected(Rect{0, 0, frame.width(), frame.height()});
        EXPECT_EQ(inkOf(frame, around, colour), ink) << "channel " << k << ": the name reaches out of its box";
    }
    if (ratio == 2.0) {
        const Rect box = pixelsOf(graph.layout().labelBox(0));
        int finer = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x + 1 < box.right; x += 2)
                if (frame.pixel(x, y) != frame.pixel(x + 1, y)) ++finer;
        EXPECT_GT(finer, 0) << "the label is a doubled picture";
    }
}

// Live frames drawn into the window's own image (the paint event's direct
// path) bring the same pixels as the frame composed whole, and the regions the
// window updates are client rectangles.
TEST_F(HiDpiGraphWndTest, LiveFramesInTheWindowsImageAreTheWholeFrame) {
    ASSERT_TRUE(store->setChannelCount(4));
    testing::feedSines(*store, 4, 40, testing::defaultSines());
    graph.setDisplayMode(DisplayMode::TimeGraph);
    running = true;
    QImage window(graph.size() * ratio, QImage::Format_RGB32);
    window.setDevicePixelRatio(ratio);
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(tickUntilFrameDrawn());
        graph.render(&window);
        ASSERT_EQ(window, graph.frameImage()) << "frame " << frame;
    }
    const QRegion live = graph.liveRegion();
    const Rect& plot = graph.layout().plot();
    EXPECT_TRUE(QRegion(graph.rect()).contains(live.boundingRect()));
    EXPECT_TRUE(live.contains(QRect(plot.left, plot.top, plot.width(), plot.height())));
    running = false;

    // What grab() gives (a picture of the pane as the screen shows it); saved to be looked at.
    const QPixmap grabbed = graph.grab();
    EXPECT_EQ(grabbed.size(), graph.size() * ratio);
    EXPECT_EQ(grabbed.toImage().convertToFormat(QImage::Format_RGB32), graph.frameImage());
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(grabbed.save(QStringLiteral("%1/hidpi-%2x.png").arg(dir).arg(ratio)));
    }
}

}  // namespace
}  // namespace kvx
