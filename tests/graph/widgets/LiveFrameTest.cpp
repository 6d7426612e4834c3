// A live frame drawn over the previous one (only the live areas again) is the
// same picture, pixel for pixel, as the frame drawn whole, through a run of
// frames in which the data, the time track and the readouts change every
// frame and the view changes now and then.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/GraphRenderer.h"
#include "graph/widgets/ObdRowPainter.h"
#include "widgets/SyntheticTrace.h"

namespace kvx {
namespace {

// A client of width x height pixels, drawn into images of `ratio` pixels per
// client pixel (a screen's device pixel ratio).
struct Pane {
    // The layout gets its size first, because the track, the default view and the marker below are
    // taken from its rectangles. The background is painted here once, while the frame's pixels
    // stay uninitialised until a first drawing fills them.
    explicit Pane(int width, int height, double ratio = 1.0) : ratio(ratio) {
        layout.layout(width, height);
        layout.setDevicePixelRatio(ratio);
        view.timeTrack.init(layout.track(), view.usPerDivision());
        view::defaultView(view, layout, nullptr, nullptr);
        view.trigger.enabled = true;
        view.trigger.markerY = layout.plot().top + 100;
        // Rounded to whole image pixels: at a ratio of 1.25, 1280 x 890 client pixels give 1600 x
        // 1112.5, so an image of 1600 x 1113.
        const QSize pixels(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)));
        background = QImage(pixels, QImage::Format_RGB32);
        background.setDevicePixelRatio(ratio);
        frame = QImage(pixels, QImage::Format_RGB32);
        frame.setDevicePixelRatio(ratio);
        renderer.drawBackground(background, layout);
    }
    double ratio;
    CGraphLayout layout;
    GraphViewState view;
    GraphRenderer renderer;
    QImage background;
    QImage frame;
};

// Differing pixels of two images of one size; the first one is reported.
int differences(const QImage& a, const QImage& b) {
    // The counter goes up only where the pixels differ, so the failure is added once, at the first
    // difference in row order, while the returned count covers the whole image. The bounds come
    // from the first image, so the second must be at least as large.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                ADD_FAILURE() << "first difference at " << x << "," << y << ": " << std::hex << a.pixel(x, y)
                              << " drawn over the previous frame, " << b.pixel(x, y) << " drawn whole";
    return n;
}

// Frame `frame` of both panes: the same eight sines loaded into each (the last
// `trim` points left out), then `live` drawn over its previous frame and
// `whole` drawn whole. Returns whether only the live areas were drawn again.
bool drawBoth(Pane& live, Pane& whole, FrameInput input, double amplitude, std::size_t frame, int trim) {
    // The input is a copy, so the counts and pointers set here do not reach the caller. Each trace
    // is computed from its own pane's layout and channel view, so the two panes must hold equal
    // views for their pictures to be comparable.
    input.channelCount = 8;
    for (Pane* pane : {&live, &whole}) {
        for (int k = 0; k < 8; ++k) {
            // Channel and frame number both enter the curve, so no two channels coincide and each
            // frame brings new data: for k = 3 in frame 2 the last two sine arguments are 111 and
            // 4.4.
            const auto points =
                testing::sineTrace(pane->layout, pane->view.channels[static_cast<std::size_t>(k)], amplitude,
                                   60.0 + 17.0 * k, 0.7 * static_cast<double>(frame) + k, pane->ratio);
            pane->renderer.loadTrace(k, points.data(), points.size(), pane->ratio);
            // The whole trace is loaded but `trim` points fewer are announced. The value left
            // after the loops serves both panes, which works because equal layouts and ratios give
            // traces of equal length.
            input.pointCount = static_cast<int>(points.size()) - trim;
        }
    }
    input.layout = &live.layout;
    input.view = &live.view;
    // The final true vouches that live.frame still holds what this renderer drew last. That holds
    // as long as nothing else paints into the image between two calls.
    const bool liveOnly = live.renderer.drawLiveFrame(live.frame, live.background, input, true);
    input.layout = &whole.layout;
    input.view = &whole.view;
    whole.renderer.drawFrame(whole.frame, whole.background, input);
    return liveOnly;
}

// At the device pixel ratios of common screens.
class LiveFrameAtRatio : public ::testing::TestWithParam<double> {};

// Each step changes both panes' views alike, then the same data goes through the live path in one
// and the whole path in the other. Two things are checked: which path the renderer chose, and that
// the pictures are equal.
TEST_P(LiveFrameAtRatio, DrawnOverThePreviousFrameItIsTheWholeFramesPicture) {
    struct Step {
        const char* what;
        bool liveOnly;  // only the live areas are drawn again
        std::function<void(GraphViewState&, double&)> change;
    };
    const auto nothing = [](GraphViewState&, double&) {};
    // The steps build on one another, so their order matters: a change of the view is expected to
    // force a whole frame, and the new data after it to go back to the live areas. A step put in
    // before "cursors shown" also shifts the index tested in the loop.
    const std::vector<Step> steps = {
        {"first frame", false, nothing},
        {"new data", true, nothing},
        {"new data, the track grows", true, [](GraphViewState& v, double&) {
             // The track may grow without a whole redraw, as it belongs to the areas drawn again
             // with each live frame.
             v.timeTrack.setDataExtent(v.timeTrack.axisLength() / 2);
             v.timeTrack.followEnd();
         }},
        {"traces beyond the plot", true, [](GraphViewState&, double& amplitude) { amplitude = 40.0; }},
        {"back inside", true, [](GraphViewState&, double& amplitude) { amplitude = 2.5; }},
        {"cursors shown", false, nothing},  // the scene's own switch, below
        {"new data under the cursors", true, nothing},
        {"cursor A moves", false, [](GraphViewState& v, double&) { v.cursorAX += 37; }},
        {"dots", false, [](GraphViewState& v, double&) { v.dotsOnly = true; }},
        {"new dots", true, nothing},
        {"lines again", false, [](GraphViewState& v, double&) { v.dotsOnly = false; }},
        {"zero line of CH3 dragged", false, [](GraphViewState& v, double&) { v.zeroDrag[2] = true; }},
        {"new data while dragging", true, nothing},
        {"drag ends", false, [](GraphViewState& v, double&) { v.zeroDrag[2] = false; }},
        {"level dragged", false, [](GraphViewState& v, double&) { v.levelDrag = true; }},
        {"new data while the level is dragged", true, nothing},
        {"level drag ends", false, [](GraphViewState& v, double&) { v.levelDrag = false; }},
        {"CH2 hidden", false, [](GraphViewState& v, double&) { v.channels[1].visible = 0; }},
        {"new data, CH2 hidden", true, nothing},
        {"CH5 recoloured", false, [](GraphViewState& v, double&) { v.channels[4].colour = 0x00FFFFFFu; }},
        {"CH4 selected", false, [](GraphViewState& v, double&) { v.selectedChannel = 3; }},
        {"new data at the end", true, nothing},
    };

    Pane live(1280, 890, GetParam());
    Pane whole(1280, 890, GetParam());
    double amplitude = 2.5;
    std::uint64_t time = 1234567;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        step.change(live.view, amplitude);
        // The change runs once for each view, and the second run gets a throwaway amplitude. A
        // step that scaled the amplitude instead of setting it would otherwise count twice.
        double unused = amplitude;
        step.change(whole.view, unused);
        // Index 5 is the "cursors shown" step. The switch lies in the frame input and not in the
        // view, so the step's own function cannot set it.
        const bool cursors = i >= 5;
        time += 49152;
        FrameInput input;
        input.cursorsShown = cursors;
        input.totalAcquiredTimeUs = time;
        // The count goes 0, 1, 2, 0 and so on, so a live frame must also clear the end of a
        // previous trace that was longer than its own.
        const int trim = static_cast<int>(i % 3);  // point counts vary too
        EXPECT_EQ(drawBoth(live, whole, input, amplitude, i, trim), step.liveOnly) << step.what;
        EXPECT_EQ(differences(live.frame, whole.frame), 0) << step.what;
    }
}

// At 1.25 and 1.5 the edges of client pixels can fall inside an image pixel, which is where a live
// area cut wrongly would leave a seam.
INSTANTIATE_TEST_SUITE_P(Ratios, LiveFrameAtRatio, ::testing::Values(1.0, 1.25, 1.5, 2.0));

// Rows whose values change with every frame while they are active.
class CountingRows final : public ObdRowPainter {
public:
    // Only a reference is kept, so the layout must outlive the painter. Row rectangles are looked
    // up at each drawing, which lets the row count be set after construction.
    explicit CountingRows(const CGraphLayout& layout) : mLayout(layout) {}
    void drawRowBackground(QPainter& painter, int row) override {
        const Rect& r = mLayout.obdRow(row).graph;
        painter.setPen(Qt::gray);
        // A one pixel pen draws one pixel more than the rectangle's width and height, hence the 1
        // taken off each.
        painter.drawRect(r.left, r.top, r.width() - 1, r.height() - 1);
    }
    void drawRowValues(QPainter& painter, int row) override {
        if (!rowActive(row)) return;
        const Rect& r = mLayout.obdRow(row).inner;
        // The bar's width runs from 10 to one less than the row's, so it needs a row wider than 10
        // pixels. Row 1 in frame 3 gives 10 + 122 = 132 where the row is wider than that.
        painter.fillRect(r.left, r.top, 10 + (frame * 37 + row * 11) % (r.width() - 10), r.height(), Qt::yellow);
    }
    // Bit `row` of the mask, with the shift done before the AND: 0b10 makes index 1 active, which
    // the steps call row 2.
    bool rowActive(int row) const override { return (active >> row & 1u) != 0; }
    unsigned active = 0;
    int frame = 0;

private:
    const CGraphLayout& mLayout;
};

TEST(LiveFrame, InactiveRowsAreLeftAloneAndActiveOnesDrawnAgain) {
    struct Step {
        const char* what;
        unsigned active;
        bool liveOnly;
    };
    // A row that becomes active or inactive needs a whole frame, while a new value in an active
    // row does not.
    const Step steps[] = {
        {"first frame", 0u, false},
        {"new data, no row active", 0u, true},
        {"row 2 becomes active", 0b10u, false},
        {"new data and a new value", 0b10u, true},
        {"another new value", 0b10u, true},
        {"row 2 inactive again", 0u, false},
        {"new data, no row active again", 0u, true},
    };
    Pane live(1280, 890);
    Pane whole(1280, 890);
    CountingRows liveRows(live.layout);
    CountingRows wholeRows(whole.layout);
    // The constructor painted the background before there were rows, so it is painted again once
    // the row count and the painter are set.
    for (Pane* pane : {&live, &whole}) {
        pane->layout.setObdRowCount(3);
        pane->renderer.setObdRowPainter(pane == &live ? static_cast<ObdRowPainter*>(&liveRows) : &wholeRows);
        pane->renderer.drawBackground(pane->background, pane->layout);
    }
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        for (CountingRows* rows : {&liveRows, &wholeRows}) {
            rows->active = step.active;
            rows->frame = static_cast<int>(i);
        }
        FrameInput input;
        input.totalAcquiredTimeUs = 1000000 + 49152 * i;
        EXPECT_EQ(drawBoth(live, whole, input, 2.5, i, 0), step.liveOnly) << step.what;
        EXPECT_EQ(differences(live.frame, whole.frame), 0) << step.what;
    }
}

TEST(LiveFrame, AFrameNotKeptOrAnotherImageIsDrawnWhole) {
    Pane pane(1024, 768);
    FrameInput input;
    input.layout = &pane.layout;
    input.view = &pane.view;
    input.channelCount = 8;
    pane.renderer.drawFrame(pane.frame, pane.background, input);
    // Same size and format as the pane's frame, so it is told apart by being another image and not
    // by its shape.
    QImage other(1024, 768, QImage::Format_RGB32);
    other.fill(Qt::red);
    // The cases run in this order and each relies on the one before: the first is drawn whole and
    // so becomes the frame the second can build on, and the third moves the renderer's last frame
    // to the other image.
    struct Case {
        const char* what;
        QImage* target;
        bool kept;
        bool liveOnly;
    } cases[] = {
        {"the caller does not vouch for the pixels", &pane.frame, false, false},
        {"the same image, kept", &pane.frame, true, true},
        {"another image", &other, true, false},
        {"back to the first image: its last frame is not the renderer's last", &pane.frame, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pane.renderer.drawLiveFrame(*c.target, pane.background, input, c.kept), c.liveOnly) << c.what;
    }
    // The last case left pane.frame as the renderer's latest frame, so the new background is the
    // one reason left for drawing it whole.
    pane.renderer.drawBackground(pane.background, pane.layout);
    EXPECT_FALSE(pane.renderer.drawLiveFrame(pane.frame, pane.background, input, true)) << "a redrawn background";
}

}  // namespace
}  // namespace kvx
