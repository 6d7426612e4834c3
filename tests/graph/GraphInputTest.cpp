/*
 * Sends mouse, wheel and arrow key input to the graph's input handler and checks what it changes
 * in the view state, the math channel and the decoder's ranges, and what it asks of its host. The
 * fixture lays out a 1024 x 768 window, and most positions come from that layout, so the tests
 * follow the regions when they move. A press may start a drag, moves carry it on and the release
 * ends it, which is why many tests pair each press with a release. The view state lives as long as
 * the test, so loops either set the values they compare or read them before each step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graph/GraphInput.h"
#include "graph/MathChannelPlace.h"
#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"

namespace kvx {
namespace {

// A host that keeps a list of everything it is asked for, so a test can check both what was
// requested and that nothing else was.
class RecordingHost : public GraphInputHost {
public:
    bool setChannelRange(int channelNumber, int rangeCode) override {
        // The request is recorded even when it is about to be refused, so a refused range still
        // counts as sent.
        sent.push_back({channelNumber, rangeCode});
        return accept;
    }
    ChannelDividerSource* dividerSource() override { return nullptr; }
    void openChannelProperties(int k) override { opened.push_back(k); }
    void openObdRowRange(int k, int, int) override { rangeMenus.push_back(k); }
    void backgroundChanged() override { ++backgrounds; }

    std::vector<int> rangeMenus;
    // The channel counts from 1 here, unlike the indexes used for menus and properties, which
    // count from 0.
    struct Range {
        int channel;
        int code;
        bool operator==(const Range&) const = default;
    };
    std::vector<Range> sent;
    std::vector<int> opened;
    int backgrounds = 0;
    // Answer given to each range request; a test clears it to play a logger that refuses.
    bool accept = true;
};

struct Point {
    int x;
    int y;
};

// Integer division rounds to a whole pixel, and the result lies inside any rectangle at least one
// pixel wide and high with non-negative coordinates.
Point centreOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Holds everything an input context refers to. GoogleTest builds a new fixture for each test, so
// no drag, selection or request carries over from one test to the next.
class GraphInputTest : public ::testing::Test {
protected:
    // The layout comes first: the default view and the time track both take their rectangles from
    // it.
    GraphInputTest() {
        layout.layout(1024, 768);
        view::defaultView(state, layout, nullptr, nullptr);
        state.timeTrack.create(layout.track());
    }
    // Tests that change the channel count build a new context afterwards. With timeGraph false the
    // input acts on the start picture instead of the graph.
    GraphInputContext context(bool timeGraph = true) {
        return GraphInputContext{state, layout, channels, timeGraph, nullptr, &host, false, &ranges, &math};
    }
    // Looks the region up in the current hit table, so the layout has to be redone before a region
    // added later can be found.
    Point at(int index) const { return centreOf(layout.hitTable()[static_cast<std::size_t>(index)]); }

    CGraphLayout layout;
    GraphViewState state;
    DecoderRanges ranges;
    RecordingHost host;
    GraphInput input;
    int channels = 4;
    MathChannel math;  // off unless a test switches it on
};

// What a left click at each kind of region asks for and starts.
TEST_F(GraphInputTest, LeftClickDispatchesOnTheHitIndex) {
    struct Case {
        int index;
        bool refill;
        // The query that must be true while this region's drag runs, or null for a region that
        // starts no drag.
        bool (GraphInput::*drag)() const;
    };
    const Case cases[] = {
        {hit::kPlot, false, &GraphInput::dragCursorA},
        {hit::kTrack, true, &GraphInput::dragTrack},
        {hit::kZeroStrip, true, &GraphInput::dragZero},
        {hit::kTimeMarkerStrip, false, &GraphInput::dragTimeMarker},
        {hit::kSplitter, false, &GraphInput::dragSplitter},
        {hit::kLevelStrip, true, &GraphInput::dragLevel},
        {hit::kStepFwd1, true, nullptr},
        {hit::kTimeBaseBox, true, nullptr},
        {hit::kScaleUp0 + 2, true, nullptr},
        {hit::kLabelBox0 + 1, false, nullptr},
        {hit::kObdRowLabel0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new handler for each region, so a drag left over from the previous one cannot make the
        // check pass.
        GraphInput fresh;
        GraphInputContext ctx = context();
        const Point p = at(c.index);
        // Makes sure that no other region claims the centre point, which would test the wrong one.
        ASSERT_EQ(layout.hitTest(p.x, p.y), c.index);
        const InputResult r = fresh.leftDown(ctx, p.x, p.y);
        EXPECT_TRUE(r.repaint);
        EXPECT_EQ(r.refill, c.refill);
        if (c.drag != nullptr) {
            EXPECT_TRUE((fresh.*c.drag)());
        } else {
            EXPECT_FALSE(fresh.dragging());
        }
        fresh.leftUp(ctx);
        EXPECT_FALSE(fresh.dragging());
    }
}

// The math channel's label box is the first the mode leaves free: a click
// there makes it the readout channel while it is on; the zero strip then drags
// its zero line, and a press on its arrow selects it.
TEST_F(GraphInputTest, MathChannelIsSelectedByItsLabelBoxAndItsZeroMarker) {
    const Rect& plot = layout.plot();
    // The strip's middle gives an x for pressing the zero markers; only the y differs between the
    // presses below.
    const Rect& strip = layout.zeroStrip();
    const int x = (strip.left + strip.right) / 2;
    math.zeroY = plot.top + 100;
    GraphInputContext ctx = context();
    const Point box = at(hit::kLabelBox0 + 4);  // 4-channel mode: box 5 is the math channel's
    ASSERT_EQ(mathLabelBox(channels), 4);

    // Off: a click there changes no selection, and nothing of the math channel.
    input.leftDown(ctx, box.x, box.y);
    input.leftUp(ctx);
    EXPECT_EQ(state.selectedChannel, 0);

    math.enabled = true;
    input.leftDown(ctx, box.x, box.y);
    input.leftUp(ctx);
    EXPECT_EQ(state.selectedChannel, kMathChannelIndex);
    // Its zero line follows a drag in the zero strip; the channels' stay.
    const auto zeroLines = [&] {
        std::array<int, logger::kMaxChannels> y{};
        for (std::size_t k = 0; k < y.size(); ++k) y[k] = state.channels[k].zeroY;
        return y;
    };
    // The channels' zero lines as they stand before the drag, to show afterwards that none of them
    // moved.
    const auto before = zeroLines();
    EXPECT_TRUE(input.leftDown(ctx, x, plot.top + 40).refill);
    EXPECT_EQ(math.zeroY, plot.top + 40);
    // The plot is 8 divisions high. Screen y grows downwards, so a zero line above the centre has
    // a positive number of divisions.
    const double perPixel = 8.0 / plot.height();  // divisions
    EXPECT_DOUBLE_EQ(math.zeroDivisions, ((plot.top + plot.bottom) / 2 - (plot.top + 40)) * perPixel)
        << "what is kept moves with it";
    EXPECT_TRUE(state.mathZeroDrag);
    // The pointer goes 50 pixels below the plot, but the line stops at the bottom edge, about 4
    // divisions under the centre.
    EXPECT_TRUE(input.mouseMove(ctx, x, plot.bottom + 50).refill);
    EXPECT_EQ(math.zeroY, plot.bottom);  // held to the plot
    EXPECT_DOUBLE_EQ(math.zeroDivisions, ((plot.top + plot.bottom) / 2 - plot.bottom) * perPixel);
    EXPECT_TRUE(input.leftUp(ctx).refill);
    EXPECT_FALSE(state.mathZeroDrag);
    EXPECT_EQ(zeroLines(), before);

    // A channel selected again; a press on the math channel's arrow takes it back.
    ASSERT_EQ(view::selectChannel(state, 1, channels), 0);
    math.zeroY = plot.top + 60;
    // The selected channel's marker has to be farther away than the grab distance, so that the
    // press below can only mean the math channel's arrow.
    ASSERT_GT(std::abs(state.channels[1].zeroY - math.zeroY), GraphInput::kMarkerGrab);
    // A press 3 pixels under the arrow still takes it. The line then jumps to the pointer, from 60
    // to 63 pixels below the top.
    input.leftDown(ctx, x, math.zeroY + 3);
    EXPECT_EQ(state.selectedChannel, kMathChannelIndex);
    EXPECT_EQ(math.zeroY, plot.top + 63);
    input.leftUp(ctx);
    // Away from its arrow the press drags the selected channel, as before.
    ASSERT_EQ(view::selectChannel(state, 1, channels), 0);
    // Far from the math channel's line at 63, so channel 2 keeps the selection and its own line
    // moves to 300.
    input.leftDown(ctx, x, plot.top + 300);
    input.leftUp(ctx);
    EXPECT_EQ(state.selectedChannel, 1);
    EXPECT_EQ(state.channels[1].zeroY, plot.top + 300);
    EXPECT_EQ(math.zeroY, plot.top + 63);

    // In 8-channel mode every box is a channel's: box 5 selects channel 5.
    channels = 8;
    GraphInputContext eight = context();
    input.leftDown(eight, box.x, box.y);
    input.leftUp(eight);
    EXPECT_EQ(state.selectedChannel, 4);
}

TEST_F(GraphInputTest, StartPictureOnlyRepaints) {
    // The context says that no time graph is shown, so a press in the plot may ask for a repaint
    // but must not move the cursor or start a drag.
    GraphInputContext ctx = context(false);
    const Point p = at(hit::kPlot);
    const int before = state.cursorAX;
    const InputResult r = input.leftDown(ctx, p.x + 7, p.y);
    EXPECT_TRUE(r.repaint);
    EXPECT_FALSE(input.dragging());
    EXPECT_EQ(state.cursorAX, before);
}

TEST_F(GraphInputTest, PlotClickPlacesCursorAAndRightClickCursorB) {
    GraphInputContext ctx = context();
    const Rect& plot = layout.plot();
    // Cursor positions are stored relative to the plot's corner, so the press at left + 100, top +
    // 50 is kept as 100 and 50.
    input.leftDown(ctx, plot.left + 100, plot.top + 50);
    EXPECT_EQ(state.cursorAX, 100);
    EXPECT_EQ(state.cursorAY, 50);
    input.rightDown(ctx, plot.left + 300, plot.top + 70);
    EXPECT_EQ(state.cursorBX, 300);
    EXPECT_EQ(state.cursorBY, 70);
    // The right button drags cursor B in the same way as the left one drags A, and its release
    // ends that drag.
    EXPECT_TRUE(input.dragCursorB());
    input.rightUp(ctx);
    EXPECT_FALSE(input.dragCursorB());
}

// A right click on an OBD row's label box asks for that row's range menu; on
// its graph it moves cursor B and opens nothing.
TEST_F(GraphInputTest, RightClickOnAnObdLabelOpensThatRowsRangeMenu) {
    // The row count takes effect in the hit table through the new layout, so both calls are needed
    // before any row can be found.
    layout.setObdRowCount(3);
    layout.layout(1024, 768);
    GraphInputContext ctx = context();
    for (int k = 0; k < 3; ++k) {
        // Labels and graphs of the rows alternate in the hit table: row k has its label at 2 * k
        // and its graph at 2 * k + 1 after the first label.
        const Point label = at(hit::kObdRowLabel0 + 2 * k);
        ASSERT_EQ(layout.hitTest(label.x, label.y), hit::kObdRowLabel0 + 2 * k);
        input.rightDown(ctx, label.x, label.y);
        input.rightUp(ctx);
        const Point graph = at(hit::kObdRowLabel0 + 2 * k + 1);
        input.rightDown(ctx, graph.x, graph.y);
        input.rightUp(ctx);
    }
    // Three label clicks give three menus in row order; the three clicks on the graphs add
    // nothing, and no properties dialog opens.
    EXPECT_EQ(host.rangeMenus, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(host.opened.empty());
}

// Dragging a cursor out of the plot pins each coordinate that left it to the edge passed.
TEST_F(GraphInputTest, CursorDragClampsEachCoordinateByItself) {
    const Rect& plot = layout.plot();
    struct Case {
        int dx, dy;  // mouse relative to plot.left / plot.top
        int wantX, wantY;
    };
    const int w = plot.width();
    const int h = plot.height();
    // Cursors are held to the plot's last pixel, width - 1 and height - 1, unlike the zero lines,
    // which may reach the bottom edge itself.
    const Case cases[] = {
        {-20, 30, 0, 30},            // left of the plot, within its height: y follows
        {w + 5, 40, w - 1, 40},      // right of it
        {60, -9, 60, 0},             // above
        {70, h + 9, 70, h - 1},      // below
        {-5, -5, 0, 0},              // corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        GraphInputContext ctx = context();
        input.leftDown(ctx, plot.left + 60, plot.top + 30);
        // A coordinate that leaves the plot starts from the press's 60 or 30, so it reaches the
        // edge only if the move puts it there. One that stays inside starts at its expected value
        // and must keep it.
        state.cursorAX = c.dx >= 0 && c.dx < w ? c.dx : 60;
        state.cursorAY = c.dy >= 0 && c.dy < h ? c.dy : 30;
        input.mouseMove(ctx, plot.left + c.dx, plot.top + c.dy);
        EXPECT_EQ(state.cursorAX, c.wantX);
        EXPECT_EQ(state.cursorAY, c.wantY);
        input.leftUp(ctx);
    }
}

TEST_F(GraphInputTest, ZeroDragMovesTheSelectedChannelWithinThePlot) {
    GraphInputContext ctx = context();
    state.selectedChannel = 2;
    const Rect& plot = layout.plot();
    const Point p = at(hit::kZeroStrip);
    // The press alone already moves the line to the pointer; no mouse move is needed.
    input.leftDown(ctx, p.x, plot.top + 100);
    EXPECT_EQ(state.channels[2].zeroY, plot.top + 100);
    EXPECT_TRUE(state.zeroDrag[2]);
    input.mouseMove(ctx, p.x, plot.top - 50);
    // The line can reach both edges of the plot, so a zero line at plot.bottom is a valid
    // position.
    EXPECT_EQ(state.channels[2].zeroY, plot.top);
    input.mouseMove(ctx, p.x, plot.bottom + 50);
    EXPECT_EQ(state.channels[2].zeroY, plot.bottom);
    const InputResult up = input.leftUp(ctx);
    EXPECT_TRUE(up.refill);
    // The flag belongs to the one channel being dragged and must be cleared on release, or its
    // line would stay shown as moving.
    EXPECT_FALSE(state.zeroDrag[2]);
}

TEST_F(GraphInputTest, TimeMarkerAndLevelDragsAreClampedAndShowTheirLines) {
    GraphInputContext ctx = context();
    const Rect& plot = layout.plot();
    const Point t = at(hit::kTimeMarkerStrip);
    input.leftDown(ctx, t.x, t.y);
    EXPECT_TRUE(state.timeMarkerDrag);
    input.mouseMove(ctx, plot.right + 40, t.y);
    // The marker stops at the plot's right edge, and the trigger time is worked out from the held
    // position, so it is positive there.
    EXPECT_EQ(state.triggerTimeMarkerX, plot.right);
    EXPECT_GT(state.triggerTimeUs, 0);
    input.leftUp(ctx);
    EXPECT_FALSE(state.timeMarkerDrag);

    const Point l = at(hit::kLevelStrip);
    input.leftDown(ctx, l.x, l.y);
    EXPECT_TRUE(state.levelDrag);
    input.mouseMove(ctx, l.x, plot.top - 30);
    // Held at the top edge, the marker lies above the zero line, so the level is positive.
    EXPECT_EQ(state.trigger.markerY, plot.top);
    EXPECT_GT(state.trigger.level, 0.0);
    input.leftUp(ctx);
    EXPECT_FALSE(state.levelDrag);
}

TEST_F(GraphInputTest, LabelBoxSelectsAndTheNameAreaTogglesVisibility) {
    // Visibility can be switched even for a channel the mode does not record: channel 2 answers
    // here in 1-channel mode, while the selection stays on channel 1.
    channels = 1;
    GraphInputContext ctx = context();
    // Channel 2's name area in 1-channel mode: visibility flips, the selection stays.
    const Rect& name = layout.nameArea(1);
    const Point n = centreOf(name);
    ASSERT_EQ(layout.hitTest(n.x, n.y), hit::kLabelBox0 + 1);
    const std::uint8_t visible = state.channels[1].visible;
    input.leftDown(ctx, n.x, n.y);
    EXPECT_NE(state.channels[1].visible, visible);
    EXPECT_EQ(state.selectedChannel, 0);

    channels = 4;
    // A new context after the channel count has changed, so that channel 3 is part of the mode and
    // can be selected.
    GraphInputContext four = context();
    const Rect& box = layout.labelBox(2);
    const Rect& name2 = layout.nameArea(2);
    // A point of the label box below its name area.
    const int y = name2.bottom < box.bottom ? name2.bottom : box.bottom - 1;
    ASSERT_FALSE(name2.contains(box.left + 2, y));
    const std::uint8_t visible2 = state.channels[2].visible;
    input.leftDown(four, box.left + 2, y);
    EXPECT_EQ(state.channels[2].visible, visible2);
    EXPECT_EQ(state.selectedChannel, 2);
}

TEST_F(GraphInputTest, TimeBaseBoxStepsByItsEndsOnly) {
    const Rect& box = layout.timeBaseBox();
    const int y = (box.top + box.bottom) / 2;
    struct Case {
        int x;
        int delta;
    };
    // The left end goes one step shorter and the right end one step longer. The middle keeps the
    // step, yet it still asks for a refill like the ends.
    const Case cases[] = {{box.left + 5, -1}, {box.right - 5, +1}, {(box.left + box.right) / 2, 0}};
    for (const Case& c : cases) {
        GraphInputContext ctx = context();
        // Read again on each pass, because the steps of the earlier cases stay in the state.
        const int before = state.timeBaseIndex();
        const InputResult r = input.leftDown(ctx, c.x, y);
        EXPECT_TRUE(r.refill);
        EXPECT_EQ(state.timeBaseIndex(), before + c.delta);
    }
}

TEST_F(GraphInputTest, ScaleBoxesSendTheRangeAndTheDecoderFollowsOnlyAnAcceptance) {
    GraphInputContext ctx = context();
    state.channels[1].voltsPerDiv = 2.0;
    const int zero = state.channels[1].zeroY;
    // Each channel has two boxes in a row, up and down, so + 2 leads to channel 2's pair.
    const Point up = at(hit::kScaleUp0 + 2);
    input.leftDown(ctx, up.x, up.y);
    EXPECT_EQ(state.channels[1].voltsPerDiv, 5.0);
    // Changing the scale must leave the zero line where it is.
    EXPECT_EQ(state.channels[1].zeroY, zero);
    ASSERT_EQ(host.sent.size(), 1u);
    // The host hears channel 2 and code 4 for 5 V per division, while the decoder's ranges are
    // asked by index, 1 for the same channel.
    EXPECT_EQ(host.sent[0], (RecordingHost::Range{2, 4}));
    EXPECT_EQ(ranges.rangeCode(1), 4);
    // At the top nothing more is sent.
    input.leftDown(ctx, up.x, up.y);
    EXPECT_EQ(host.sent.size(), 1u);

    // From here the logger refuses. Stepping down to 2 V still sends code 3, but the decoder must
    // stay at code 4: it has to decode with the range the logger really uses.
    host.accept = false;
    const Point down = at(hit::kScaleDown0 + 2);
    input.leftDown(ctx, down.x, down.y);
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[1], (RecordingHost::Range{2, 3}));
    EXPECT_EQ(ranges.rangeCode(1), 4);  // refused: the decoder keeps its range
}

TEST_F(GraphInputTest, DoubleClickRepeatsOnlyButtonsAndBoxes) {
    GraphInputContext ctx = context();
    const Point fwd = at(hit::kStepFwd1);
    const Point plot = at(hit::kPlot);
    const int before = state.timeBaseIndex();
    // A point near the right end of the time base box, where a click moves to the next longer
    // step.
    const Point tb{layout.timeBaseBox().right - 5, centreOf(layout.timeBaseBox()).y};
    input.leftDown(ctx, tb.x, tb.y);
    input.leftUp(ctx);
    input.leftDoubleClick(ctx, tb.x, tb.y);
    // The first click makes one step and the double click another, so two quick clicks count as
    // two steps.
    EXPECT_EQ(state.timeBaseIndex(), before + 2);
    EXPECT_TRUE(input.leftDoubleClick(ctx, fwd.x, fwd.y).refill);
    // A double click on the plot neither refills nor starts a drag, so cursor A is not picked up
    // by it.
    EXPECT_FALSE(input.leftDoubleClick(ctx, plot.x, plot.y).refill);
    EXPECT_FALSE(input.dragging());
}

TEST_F(GraphInputTest, RightClickOpensPropertiesOnlyOnLabelBoxes) {
    GraphInputContext ctx = context();
    for (int index : {hit::kLabelBox0 + 2, hit::kTimeBaseBox, hit::kScaleUp0, hit::kStepBack1}) {
        const Point p = at(index);
        input.rightDown(ctx, p.x, p.y);
        input.rightUp(ctx);
    }
    // Four regions were right-clicked, but only the label box of channel 3 opens properties,
    // reported by its index 2.
    EXPECT_EQ(host.opened, std::vector<int>{2});
}

TEST_F(GraphInputTest, PointerShapesFollowTheRegions) {
    struct Case {
        int index;
        PointerShape shape;
    };
    // The last scale box used, + 14, is the down box of channel 8, so the hand is shown even for a
    // channel outside the 4-channel mode.
    const Case cases[] = {
        {hit::kPlot, PointerShape::Arrow},          {hit::kStepBack1, PointerShape::Hand},
        {hit::kZeroStrip, PointerShape::Hand},      {hit::kTimeBaseBox, PointerShape::Hand},
        {hit::kScaleDown0 + 14, PointerShape::Hand}, {hit::kTimeMarkerStrip, PointerShape::Hand},
        {hit::kSplitter, PointerShape::VerticalResize}, {hit::kLevelStrip, PointerShape::Arrow},
        {hit::kObdRowInner0, PointerShape::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GraphInputContext ctx = context();
        const Point p = at(c.index);
        // No button is down, so the shape comes from the region under the pointer and not from a
        // drag.
        input.mouseMove(ctx, p.x, p.y);
        EXPECT_EQ(input.pointerShape(), c.shape);
    }
    GraphInputContext ctx = context();
    // The name area lies inside the label box but has a shape of its own, matching the click there
    // that switches visibility.
    const Point name = centreOf(layout.nameArea(3));
    input.mouseMove(ctx, name.x, name.y);
    EXPECT_EQ(input.pointerShape(), PointerShape::HandMark);
}

// The math channel's zero line stays at its divisions from the centre of the plot the splitter resized.
TEST_F(GraphInputTest, SplitterDragRedrawsTheBackgroundAndEndsWithTheArrow) {
    GraphInputContext ctx = context();
    const Point s = at(hit::kSplitter);
    const double ratio = layout.ratio();
    // Divisions are what the math channel keeps; its pixel position is worked out from them. -2.5
    // lies below the centre.
    math.zeroDivisions = -2.5;
    view::placeMathZeroLine(math, layout);
    const int zeroY = math.zeroY;
    input.leftDown(ctx, s.x, s.y);
    input.mouseMove(ctx, s.x, s.y + 120);
    // Pulling the splitter down by 120 pixels makes the plot's share of the window larger.
    EXPECT_GT(layout.ratio(), ratio);
    const Rect& plot = layout.plot();
    EXPECT_NE(math.zeroY, zeroY);
    // The expected place is the new centre plus 2.5 of 8 divisions of the new height. One pixel of
    // tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(math.zeroY, (plot.top + plot.bottom) / 2.0 + 2.5 * plot.height() / 8.0, 1.0);
    EXPECT_EQ(math.zeroDivisions, -2.5);
    EXPECT_EQ(input.pointerShape(), PointerShape::VerticalResize);
    // The single move has the background redrawn once; neither the press nor a plain pointer move
    // adds a request.
    EXPECT_EQ(host.backgrounds, 1);
    input.leftUp(ctx);
    EXPECT_EQ(input.pointerShape(), PointerShape::Arrow);
}

// Arrow keys with and without modifiers, at the edges of the plot.
TEST_F(GraphInputTest, ArrowKeysMoveTheTimeLinesWithinThePlot) {
    // Cursor positions run from 0 to width - 1, so this is the farthest right a time line can go.
    const int last = layout.plot().width() - 1;
    struct Case {
        GraphInput::Arrow arrow;
        bool shift, ctrl;
        int a, b;
        int wantA, wantB;
    };
    using A = GraphInput::Arrow;
    // With Shift both lines move together, and when one is at its edge neither moves, which keeps
    // their distance. For example 0 and 20 stay as they are on a left arrow.
    const Case cases[] = {
        {A::Left, false, false, 10, 20, 9, 20},     {A::Right, false, false, 10, 20, 11, 20},
        {A::Left, false, true, 10, 20, 10, 19},     {A::Right, false, true, 10, 20, 10, 21},
        {A::Left, true, false, 10, 20, 9, 19},      {A::Right, true, false, 10, 20, 11, 21},
        {A::Left, false, false, 0, 20, 0, 20},      {A::Right, false, false, last, 20, last, 20},
        {A::Left, false, true, 10, 0, 10, 0},       {A::Right, false, true, 10, last, 10, last},
        {A::Left, true, false, 0, 20, 0, 20},       {A::Right, true, false, 10, last, 10, last},
        {A::Left, true, true, 10, 20, 9, 19},  // Shift comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.arrow) << c.shift << c.ctrl << " " << c.a << "," << c.b);
        GraphInputContext ctx = context();
        state.cursorAX = c.a;
        state.cursorBX = c.b;
        // Modifier states stay in the handler between keys, so both are set again for each case.
        input.setShift(c.shift);
        input.setCtrl(c.ctrl);
        EXPECT_TRUE(input.arrowKey(ctx, c.arrow).repaint);
        EXPECT_EQ(state.cursorAX, c.wantA);
        EXPECT_EQ(state.cursorBX, c.wantB);
    }
}

TEST_F(GraphInputTest, WheelStepsTheTimeBaseOverThePlotAndTheScaleOverALabel) {
    GraphInputContext ctx = context();
    const Point plot = at(hit::kPlot);
    const int before = state.timeBaseIndex();
    // Turning the wheel forward shortens the time per division by one step. The two backward turns
    // below pass the starting step and end one above it.
    EXPECT_TRUE(input.wheel(ctx, plot.x, plot.y, true).handled);
    EXPECT_EQ(state.timeBaseIndex(), before - 1);
    input.wheel(ctx, plot.x, plot.y, false);
    input.wheel(ctx, plot.x, plot.y, false);
    EXPECT_EQ(state.timeBaseIndex(), before + 1);

    state.channels[0].voltsPerDiv = 2.0;
    const Point label = at(hit::kLabelBox0);
    // Over a label the wheel changes that channel's scale instead: forward goes from 2.0 to 0.5 V,
    // the next smaller range, and backward returns.
    input.wheel(ctx, label.x, label.y, true);
    EXPECT_EQ(state.channels[0].voltsPerDiv, 0.5);
    input.wheel(ctx, label.x, label.y, false);
    EXPECT_EQ(state.channels[0].voltsPerDiv, 2.0);

    const Point track = at(hit::kTrack);
    // The time track leaves the wheel unhandled, so the caller can use the turn for something
    // else.
    EXPECT_FALSE(input.wheel(ctx, track.x, track.y, true).handled);
}

// The math channel's scale boxes and the wheel over its label box step its
// quantity per division through 1, 2 and 5 of every decade; the logger hears nothing.
TEST_F(GraphInputTest, MathChannelsScaleBoxesStepItsScale) {
    math.enabled = true;
    math.unitsPerDiv = 2.0;
    GraphInputContext ctx = context();
    // In 4-channel mode this is index 4, so the boxes used are those of the fifth place.
    const int k = mathLabelBox(channels);
    const Point up = at(hit::kScaleUp0 + 2 * k);
    const Point down = at(hit::kScaleDown0 + 2 * k);
    const Point label = at(hit::kLabelBox0 + k);
    // Each step goes on from the scale the step before left: 2, 5, 10, then down through 5, 2, 1
    // and 0.5, and the wheel ends at 0.2.
    const struct {
        Point at;
        bool wheel;
        double after;
    } steps[] = {{up, false, 5.0}, {up, false, 10.0}, {down, false, 5.0}, {down, false, 2.0}, {down, false, 1.0},
                 {down, false, 0.5}, {label, true, 0.2}};
    for (const auto& step : steps) {
        const InputResult r = step.wheel ? input.wheel(ctx, step.at.x, step.at.y, true)
                                         : input.leftDown(ctx, step.at.x, step.at.y);
        EXPECT_TRUE(r.refill);
        EXPECT_DOUBLE_EQ(math.unitsPerDiv, step.after);
        // Sent after wheel steps too, where no button was pressed; a release without a press has
        // no effect on the scale.
        input.leftUp(ctx);
    }
    input.wheel(ctx, label.x, label.y, false);
    EXPECT_DOUBLE_EQ(math.unitsPerDiv, 0.5);
    // Between the steps (typed in its dialog) it goes to the next one; no range was sent.
    math.unitsPerDiv = 1.25;
    input.leftDown(ctx, up.x, up.y);
    EXPECT_DOUBLE_EQ(math.unitsPerDiv, 2.0);
    math.unitsPerDiv = 1.25;
    input.leftDown(ctx, down.x, down.y);
    EXPECT_DOUBLE_EQ(math.unitsPerDiv, 1.0);
    EXPECT_TRUE(host.sent.empty());
}


// A double click on a step button steps twice (its first click and the double
// click itself); the four buttons by their amounts.
TEST_F(GraphInputTest, StepButtonsAndTheirDoubleClicks) {
    // Time for one division in microseconds, the unit in which the track's position moves here.
    const std::uint64_t div = state.usPerDivision();
    struct Case {
        int index;
        bool doubleClick;
        std::int64_t divisions;
    };
    const Case cases[] = {
        {hit::kStepFwd1, false, 1},  {hit::kStepFwd1, true, 2},  {hit::kStepFwd4, false, 4},
        {hit::kStepFwd4, true, 8},   {hit::kStepBack1, false, -1}, {hit::kStepBack1, true, -2},
        {hit::kStepBack4, false, -4}, {hit::kStepBack4, true, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " double " << c.doubleClick);
        // Half way into 1000 divisions there is room for the largest move, 8 divisions, in both
        // directions, so neither end of the data can cut a step short.
        state.timeTrack.setDataExtent(1000 * div);
        state.timeTrack.setPosition(500 * div);
        GraphInputContext ctx = context();
        const Point p = at(c.index);
        EXPECT_TRUE(input.leftDown(ctx, p.x, p.y).refill);
        input.leftUp(ctx);
        if (c.doubleClick) {
            // The double click comes after a full press and release, as the window receives them,
            // so the total is twice the button's amount.
            EXPECT_TRUE(input.leftDoubleClick(ctx, p.x, p.y).refill);
            input.leftUp(ctx);
        }
        // Compared as signed numbers, because steps back are negative divisions.
        EXPECT_EQ(static_cast<std::int64_t>(state.timeTrack.position()),
                  static_cast<std::int64_t>(500 * div) + c.divisions * static_cast<std::int64_t>(div));
    }
}

// With the cursors shown, a left press within three pixels of a cursor line
// takes that line and moves only its coordinate; elsewhere it places A.
TEST_F(GraphInputTest, LeftPressNearACursorLineDragsThatLine) {
    const Rect& plot = layout.plot();
    // Three pixels still take a line and four do not: with A's time line at 100, a press at 103
    // drags it and one at 104 places A anew. Near the crossing both of A's coordinates follow the
    // pointer.
    struct Case {
        const char* what;
        int px, py;  // press, relative to the plot
        bool movesA, movesB;
        int wantAX, wantAY, wantBX, wantBY;  // after a move to (250, 200)
    };
    // A at (100, 80), B at (400, 300); the move goes to (250, 200).
    const Case cases[] = {
        {"A's time line", 103, 150, true, false, 250, 80, 400, 300},
        {"A's voltage line", 160, 77, true, false, 100, 200, 400, 300},
        {"the crossing of A's lines", 101, 81, true, false, 250, 200, 400, 300},
        {"B's time line", 397, 20, false, true, 100, 80, 250, 300},
        {"B's voltage line", 600, 303, false, true, 100, 80, 400, 200},
        {"four pixels off: A placed", 104, 150, true, false, 250, 200, 400, 300},
        {"far from every line: A placed", 250, 250, true, false, 250, 200, 400, 300},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Set again for each case, since the previous drag has moved at least one of these four
        // values.
        state.cursorAX = 100;
        state.cursorAY = 80;
        state.cursorBX = 400;
        state.cursorBY = 300;
        GraphInputContext ctx = context();
        // Lines can be grabbed only while they are shown, and the context starts with them hidden.
        ctx.cursorsShown = true;
        input.leftDown(ctx, plot.left + t.px, plot.top + t.py);
        EXPECT_EQ(input.dragCursorA(), t.movesA);
        EXPECT_EQ(input.dragCursorB(), t.movesB);
        // After a grabbed line the pointer's other coordinate is ignored: on A's time line the
        // move to (250, 200) changes x to 250 but leaves y at 80.
        input.mouseMove(ctx, plot.left + 250, plot.top + 200);
        input.leftUp(ctx);
        EXPECT_FALSE(input.dragging());
        EXPECT_EQ(state.cursorAX, t.wantAX);
        EXPECT_EQ(state.cursorAY, t.wantAY);
        EXPECT_EQ(state.cursorBX, t.wantBX);
        EXPECT_EQ(state.cursorBY, t.wantBY);
    }
}

// Hidden cursor lines cannot be grabbed: the press places A as before.
TEST_F(GraphInputTest, HiddenCursorLinesAreNotGrabbed) {
    const Rect& plot = layout.plot();
    state.cursorBX = 400;
    GraphInputContext ctx = context();
    // One pixel beside B's time line at 400. With the lines shown this press would take B; hidden,
    // it places A at 401.
    input.leftDown(ctx, plot.left + 401, plot.top + 20);
    EXPECT_TRUE(input.dragCursorA());
    EXPECT_FALSE(input.dragCursorB());
    EXPECT_EQ(state.cursorAX, 401);
}

TEST_F(GraphInputTest, ThePlotTellsWhichButtonMovesWhichCursor) {
    const Point plot = at(hit::kPlot);
    EXPECT_STREQ(GraphInput::tipAt(layout, plot.x, plot.y), "Bal gomb: A kurzor, jobb gomb: B kurzor");
    const Point track = at(hit::kTrack);
    // Outside the plot the tip is an empty text rather than a null pointer, which a string
    // comparison would tell apart.
    EXPECT_STREQ(GraphInput::tipAt(layout, track.x, track.y), "");
}

// The arrows, their double clicks and the wheel over a channel the mode lacks
// change nothing and send nothing; the mode's own channels still answer.
TEST_F(GraphInputTest, ScaleInputOnAChannelTheModeLacksDoesNothing) {
    // Two channels, so index 1 is the last that answers. Index 2 is the math channel's box in this
    // mode, and it does nothing either while the math channel is off.
    channels = 2;
    struct Case {
        int k;
        bool changes;
    };
    for (const Case t : {Case{1, true}, Case{2, false}, Case{7, false}}) {
        SCOPED_TRACE(t.k);
        // Requests of the previous case are dropped, or channel 2's ranges would be counted
        // against the channels after it.
        host.sent.clear();
        state.channels[static_cast<std::size_t>(t.k)].voltsPerDiv = 2.0;
        GraphInputContext ctx = context();
        const Point up = at(hit::kScaleUp0 + 2 * t.k);
        const Point down = at(hit::kScaleDown0 + 2 * t.k);
        const Point label = at(hit::kLabelBox0 + t.k);
        input.leftDown(ctx, up.x, up.y);
        input.leftUp(ctx);
        input.leftDoubleClick(ctx, up.x, up.y);
        input.leftUp(ctx);
        input.leftDown(ctx, down.x, down.y);
        input.leftUp(ctx);
        const InputResult wheel = input.wheel(ctx, label.x, label.y, true);
        EXPECT_TRUE(wheel.handled);  // a dead box does not scroll the window either
        if (t.changes) {
            // The input does not cancel out: 2.0 goes up to 5.0, the double click stays at the
            // top, down gives 2.0 again and the wheel ends at 0.5.
            EXPECT_NE(state.channels[static_cast<std::size_t>(t.k)].voltsPerDiv, 2.0);
            EXPECT_FALSE(host.sent.empty());
        } else {
            EXPECT_EQ(state.channels[static_cast<std::size_t>(t.k)].voltsPerDiv, 2.0);
            EXPECT_TRUE(host.sent.empty());
            // Nothing changed, so no new picture may be asked for, although the wheel counts as
            // handled.
            EXPECT_FALSE(wheel.refill);
        }
    }
}

}  // namespace
}  // namespace kvx
