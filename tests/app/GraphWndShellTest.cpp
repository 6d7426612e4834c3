/*
 * Checks which start picture is chosen for a client height and how CGraphWnd turns repaint
 * requests into frames. Requests only set flags; onTimerTick() consumes them, so the tests resize
 * or request first, tick next and then read frameImage(). ProbeGraph counts time graph draws and
 * can spoil the frame, which shows whether a redraw took place.
 */
#include "graph/widgets/CGraphWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include "graph/widgets/StartPicture.h"

namespace kvx {
namespace {

TEST(StartPicture, ChosenByClientHeight) {
    struct Case {
        int height;
        QSize size;
    };
    // A picture is used only when the client is strictly taller than it: 822 takes the 821 pixel
    // picture, while 821 falls to the 700 pixel one. The smallest has no lower limit, so a height
    // of 1 still gets 592 x 400.
    const Case cases[] = {
        {1024, {1215, 821}}, {822, {1215, 821}}, {821, {1036, 700}}, {701, {1036, 700}}, {700, {888, 600}},
        {601, {888, 600}},   {600, {740, 500}},  {501, {740, 500}},  {500, {592, 400}},  {1, {592, 400}},
    };
    for (const Case& c : cases) EXPECT_EQ(StartPicture::sizeForHeight(c.height), c.size) << c.height;
}

TEST(StartPicture, RenderedAtTheFiveFixedSizes) {
    for (int i = 0; i < StartPicture::kSizeCount; ++i) {
        const QImage& picture = StartPicture::image(i);
        EXPECT_EQ(picture.size(), StartPicture::size(i));
        // Artwork, not an empty black frame.
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        const QRgb corner = picture.pixel(2, 2);
        EXPECT_NE(centre, qRgb(0, 0, 0));
        EXPECT_NE(corner, qRgb(0, 0, 0));
    }
}

// Counts the redraws of the time graph and lets the test paint the frame image.
class ProbeGraph final : public CGraphWnd {
public:
    int timeGraphDraws = 0;
    // Red serves as a marker: it survives in the frame until something redraws it.
    void scribble() { frameImageForDrawing().fill(Qt::red); }

protected:
    void drawTimeGraph(QImage& target) override {
        ++timeGraphDraws;
        CGraphWnd::drawTimeGraph(target);
    }
};

TEST(GraphWndShell, DrawsTheStartPictureCentredForTheClientHeight) {
    struct Case {
        int height;
        int index;
    };
    // The heights jump up and down across the limits, so the choice must follow each resize and
    // not stick to an earlier picture.
    const Case cases[] = {{700, 2}, {701, 1}, {822, 0}, {821, 1}, {500, 4}, {501, 3}, {600, 3}, {601, 2}};
    ProbeGraph graph;
    graph.show();  // a shown widget gets its resize events at once
    for (const Case& c : cases) {
        graph.resize(1280, c.height);
        graph.onTimerTick();
        ASSERT_EQ(graph.shownStartPicture(), c.index) << c.height;
        const QImage& frame = graph.frameImage();
        ASSERT_EQ(frame.size(), QSize(1280, c.height));
        const QSize picture = StartPicture::size(c.index);
        // For height 700 the picture is 888 x 600, so left is (1280 - 888) / 2 = 196 and top is
        // (700 - 600) / 2 = 50.
        const int left = (1280 - picture.width()) / 2;
        const int top = (c.height - picture.height()) / 2;
        EXPECT_EQ(frame.pixel(left - 1, c.height / 2), qRgb(0, 0, 0)) << "black left of the picture";
        EXPECT_EQ(frame.pixel(left + picture.width(), c.height / 2), qRgb(0, 0, 0));
        // A point inside the picture must match the same point of the source image, which proves
        // both the offset and that no scaling took place there.
        EXPECT_EQ(frame.pixel(left + 3, top + 3), StartPicture::image(c.index).pixel(3, 3)) << c.height;
    }
    EXPECT_EQ(graph.timeGraphDraws, 0) << "the time graph is not touched in mode 0";
}

TEST(GraphWndShell, RedrawsOncePerRepaintRequest) {
    ProbeGraph graph;
    graph.resize(800, 600);
    graph.show();
    EXPECT_TRUE(graph.repaintRequested());
    graph.onTimerTick();
    EXPECT_FALSE(graph.repaintRequested());
    graph.scribble();
    graph.onTimerTick();  // nothing requested: the frame stays as it is
    EXPECT_EQ(graph.frameImage().pixel(0, 0), qRgb(255, 0, 0));
    graph.requestRepaint();
    graph.onTimerTick();
    EXPECT_EQ(graph.frameImage().pixel(0, 0), qRgb(0, 0, 0));

    // Changing the mode must itself request a refill, without a separate call from the test.
    graph.setDisplayMode(DisplayMode::TimeGraph);
    EXPECT_TRUE(graph.refillRequested());
    graph.onTimerTick();
    graph.onTimerTick();
    (void)graph.frameImage();  // the frame is drawn where it is shown: here into the frame image
    (void)graph.frameImage();
    // Two ticks and two reads of the frame share one draw, since only the mode change asked for
    // one.
    EXPECT_EQ(graph.timeGraphDraws, 1);
    EXPECT_FALSE(graph.refillRequested());
}

TEST(GraphWndShell, PaintCopiesTheFrameImage) {
    ProbeGraph graph;
    graph.resize(640, 480);
    graph.show();
    graph.onTimerTick();
    // QImage comparison takes the pixel format into account, so the grabbed image is converted to
    // RGB32 before it is compared with the frame.
    const QImage shown = graph.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(640, 480));
    EXPECT_EQ(shown, graph.frameImage());
}

}  // namespace
}  // namespace kvx
