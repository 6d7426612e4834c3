#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"
#include "support/RecordingEvents.h"

namespace kvx {
namespace {

// Keeps the last rectangles and colour of each row, and the order of the resets. The at() calls
// throw for a row outside 0 to 7, so a wrong row number fails the test instead of writing past the
// arrays.
class RecordingRows : public ObdRowTarget {
public:
    void setRowRects(int row, const ObdRowRects& rects) override { rectsSet.at(static_cast<std::size_t>(row)) = rects; }
    void resetRow(int row, const ObdRowRects& rects, std::uint32_t colour) override {
        resets.push_back(row);
        rectsSet.at(static_cast<std::size_t>(row)) = rects;
        colours.at(static_cast<std::size_t>(row)) = colour;
    }
    void setCursorAX(int x) override { cursorAX = x; }

    std::array<ObdRowRects, 8> rectsSet{};
    std::array<std::uint32_t, 8> colours{};
    std::vector<int> resets;
    // -1 means that no cursor position was ever sent; the test of a size of zero relies on it.
    int cursorAX = -1;
};

// Answers each read with the same word, or fails each time, and counts the calls in both cases.
class FixedDividers : public ChannelDividerSource {
public:
    FixedDividers(bool ok, std::uint16_t word) : mOk(ok), mWord(word) {}
    bool getChannelDividers(std::uint16_t& word) override {
        ++calls;
        // A failed read hands out 0, which is itself a valid word (0.2 V/div for all eight
        // channels). A caller that ignored the result would therefore show up as changed scales.
        word = mOk ? mWord : 0;
        return mOk;
    }
    int calls = 0;

private:
    bool mOk;
    std::uint16_t mWord;
};

// A window just created: layout for 1024 x 768 (plot 650 x 480, centre 517 / 262), then the default view.
class ViewFixture : public ::testing::Test {
protected:
    // The rows take part here, so their rectangles, colours and eight resets are already recorded
    // when a test body starts.
    void SetUp() override { view::defaultView(state, layout, &rows, nullptr); }

    GraphViewState state;
    CGraphLayout layout;
    RecordingRows rows;
    DecoderRanges ranges;
};

TEST_F(ViewFixture, DefaultViewStacksTheZeroLinesOneDivisionApart) {
    // Pixels above the centre at 60 per division: channel k lies 3.5 - k divisions up, so the
    // first is at 262 - 210 = 52 and the last at 472.
    const int above[8] = {210, 150, 90, 30, -30, -90, -150, -210};
    for (int k = 0; k < 8; ++k) {
        const ChannelView& v = state.channels[static_cast<std::size_t>(k)];
        EXPECT_EQ(v.zeroY, 262 - above[k]) << k;
        EXPECT_EQ(v.voltsPerDiv, 2.0);
    }
}

TEST_F(ViewFixture, DefaultViewSetsNamesColoursAndTheTriggerRecord) {
    for (int k = 0; k < 8; ++k) {
        const ChannelView& v = state.channels[static_cast<std::size_t>(k)];
        const std::string name = "CH" + std::to_string(k + 1);
        EXPECT_EQ(v.commentText(), name);
        EXPECT_EQ(v.shortNameText(), name);
        EXPECT_EQ(v.colour, kDefaultChannelColours[static_cast<std::size_t>(k)]);
        EXPECT_EQ(v.spare, 3.3);
        EXPECT_EQ(v.visible, 1);
        EXPECT_EQ(v.x10, 0);
        EXPECT_EQ(rows.rectsSet[static_cast<std::size_t>(k)], layout.obdRow(k));
        EXPECT_EQ(rows.colours[static_cast<std::size_t>(k)], kDefaultChannelColours[static_cast<std::size_t>(k)]);
    }
    // Each row is reset exactly once, in rising order.
    EXPECT_EQ(rows.resets, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(state.channels[1].colour, 0x007FFFu);  // (255, 127, 0)
    EXPECT_EQ(state.triggerTimeMarkerX, 517);
    EXPECT_EQ(state.triggerTimeUs, 0);
    TriggerSettings expected;
    // Level 0 V lies on the zero line of channel 1, the trigger source, at 262 - 210 = 52. Every
    // other field must equal a newly made record.
    expected.markerY = 52;
    EXPECT_EQ(state.trigger, expected);
}

TEST_F(ViewFixture, DefaultViewKeepsCursorsTimeBaseSelectionAndLayout) {
    state.cursorAX = 11;
    state.cursorBY = 22;
    state.dotsOnly = true;
    state.selectedChannel = 3;
    view::setTimeBase(state, layout, 9);
    layout.setObdRowCount(5);
    layout.moveSplitter(400);
    state.trigger.enabled = false;
    state.trigger.level = 1.5;
    state.channels[2].x10 = 1;
    state.channels[2].voltsPerDiv = 5.0;
    // Moves the marker off the centre first, so that the time of 0 expected below is the default
    // view's doing.
    trigger::setTimeMarkerX(state, layout, 600);

    view::defaultView(state, layout, nullptr, nullptr);

    EXPECT_EQ(state.cursorAX, 11);
    EXPECT_EQ(state.cursorBY, 22);
    EXPECT_TRUE(state.dotsOnly);
    EXPECT_EQ(state.selectedChannel, 3);
    EXPECT_EQ(state.timeBaseIndex(), 9);
    EXPECT_EQ(layout.obdRowCount(), 5);
    EXPECT_EQ(layout.plotHeight(), 360);
    EXPECT_TRUE(state.trigger.enabled);
    EXPECT_EQ(state.trigger.level, 0.0);
    EXPECT_EQ(state.channels[2].x10, 0);
    EXPECT_EQ(state.channels[2].voltsPerDiv, 2.0);
    EXPECT_EQ(state.triggerTimeUs, 0);
    // On the 360-pixel plot (centre 202) channel 1's zero line is 3.5 divisions of 45 pixels up:
    // 202 - 157.5, truncated.
    EXPECT_EQ(state.channels[0].zeroY, 44);
}

TEST_F(ViewFixture, ZeroDragMovesTheOffsetAndTheSourcesLevelMarker) {
    // The offset comes from the distance to the centre: (262 - 292) x 2 x 8 / 480 = -1 V.
    view::moveZeroLine(state, layout, 0, 292);  // 30 pixels below the centre: -1 V at 2 V/div
    EXPECT_NEAR(state.channels[0].offset, -1.0, 1e-12);
    EXPECT_EQ(state.channels[0].zeroY, 292);
    EXPECT_EQ(state.trigger.markerY, 292);  // channel 1 is the trigger source, level 0 V
    view::moveZeroLine(state, layout, 1, 100);
    EXPECT_EQ(state.channels[1].zeroY, 100);
    EXPECT_EQ(state.trigger.markerY, 292);  // not the source: the marker stays
}

TEST_F(ViewFixture, LevelDragSetsLevelMarkerAndRawValue) {
    // The level is measured from the source's zero line at 52, not from the plot's centre. The raw
    // value is 6400 plus 160 per volt: 1 V gives 6560, and -0.1 V gives 6384.
    trigger::setLevelFromY(state, layout, 52 - 30);  // 30 pixels above channel 1's zero line
    EXPECT_NEAR(state.trigger.level, 1.0, 1e-12);
    EXPECT_EQ(state.trigger.markerY, 22);
    EXPECT_EQ(state.trigger.rawLevel, 6560);
    trigger::setLevelFromY(state, layout, 52 + 3);
    EXPECT_NEAR(state.trigger.level, -0.1, 1e-12);
    EXPECT_EQ(state.trigger.markerY, 55);
    EXPECT_EQ(state.trigger.rawLevel, 6384);
    // Levels beyond the 15-bit range are held at its ends: 1000 V would come to 166400.
    EXPECT_EQ(trigger::rawLevelOf(-1000.0), 0);
    EXPECT_EQ(trigger::rawLevelOf(1000.0), 0x7FFF);
}

TEST_F(ViewFixture, TimeBaseChangeKeepsTheMarkerAndScalesItsTime) {
    trigger::setTimeMarkerX(state, layout, 517 + 65);  // 65 columns of 153.85 us at 10 ms/div
    EXPECT_EQ(state.triggerTimeUs, 10000);
    view::setTimeBase(state, layout, 9);  // 100 ms/div
    EXPECT_EQ(state.triggerTimeMarkerX, 582);
    EXPECT_EQ(state.triggerTimeUs, 100000);
    EXPECT_EQ(state.timeTrack.snapshot().usPerDiv, 100000u);
    // An index past either end is held at 15 or 0. The marker stays one division right of the
    // centre, so its time equals the time per division at every step, down to 100 us at index 0.
    view::setTimeBase(state, layout, 18);
    EXPECT_EQ(state.timeBaseIndex(), 15);
    EXPECT_EQ(state.usPerDivision(), 10000000u);
    view::setTimeBase(state, layout, -1);
    EXPECT_EQ(state.timeBaseIndex(), 0);
    EXPECT_EQ(state.triggerTimeUs, 100);
}

TEST_F(ViewFixture, SelectChannelOnlyWithinTheChannelMode) {
    struct Case {
        int channelCount, requested, result, selected;
    };
    // The result is 0 for a channel taken and 1 for one refused. All cases share one state and
    // their order matters: a refused request must leave the selection of the case before, as {8,
    // 8} leaves 7.
    const Case cases[] = {{2, 1, 0, 1}, {2, 2, 1, 1}, {2, 0, 0, 0}, {1, 1, 1, 0}, {8, 7, 0, 7},
                          {8, 8, 1, 7}, {8, -1, 1, 7}, {4, 3, 0, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(view::selectChannel(state, c.requested, c.channelCount), c.result)
            << c.channelCount << " " << c.requested;
        EXPECT_EQ(state.selectedChannel, c.selected) << c.channelCount << " " << c.requested;
    }
}

TEST_F(ViewFixture, DividerReadScalesTracesAroundFixedZeroLines) {
    // Channel 1 at 5 V/div, channel 2 at 0.2, the rest 0.5.
    FixedDividers dividers(true, 0b01'01'01'01'01'01'00'11);
    // The word holds two bits per channel, channel 1 in the lowest: 11 is 5 V/div, 00 is 0.2 and
    // 01 is 0.5. The zero lines are noted before the read because they must outlast the new
    // scales.
    std::array<int, 8> zeroLines{};
    for (std::size_t k = 0; k < 8; ++k) zeroLines[k] = state.channels[k].zeroY;
    // Set directly, without moving the marker, so the marker's new place at the end must come from
    // the divider read.
    state.trigger.level = 1.0;

    ASSERT_TRUE(view::readDividers(state, layout, dividers, ranges));

    EXPECT_EQ(state.channels[0].voltsPerDiv, 5.0);
    EXPECT_EQ(state.channels[1].voltsPerDiv, 0.2);
    for (std::size_t k = 2; k < 8; ++k) EXPECT_EQ(state.channels[k].voltsPerDiv, 0.5);
    // The decoder takes the logger's ranges too (divider code i = range code i + 1).
    EXPECT_EQ(ranges.rangeCode(0), 4);
    EXPECT_EQ(ranges.rangeCode(1), 1);
    for (int k = 2; k < 8; ++k) EXPECT_EQ(ranges.rangeCode(k), 2) << k;
    EXPECT_DOUBLE_EQ(state.channels[0].offset, 5.0 * 8 / 480 * (262 - 52));  // 17.5 V
    // 150 pixels above the centre at 0.2 V/div is 0.5 V. The offsets change so that the lines can
    // stay.
    EXPECT_DOUBLE_EQ(state.channels[1].offset, 0.2 * 8 / 480 * (262 - 112));
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(state.channels[k].zeroY, zeroLines[k]) << k;
    // The new offsets give the same zero lines when they are derived again.
    view::recomputeZeroLines(state, layout);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(state.channels[k].zeroY, zeroLines[k]) << k;
    // 1 V at 5 V/div is 12 pixels above channel 1's zero line.
    EXPECT_EQ(state.trigger.markerY, 52 - 12);
}

TEST_F(ViewFixture, FailedDividerReadChangesNothing) {
    FixedDividers dividers(false, 0xFFFF);
    // Whole copies are compared, so a change to any field of a channel or of the trigger counts,
    // not only one to the scale.
    const ChannelViews before = state.channels;
    const TriggerSettings trigger = state.trigger;
    EXPECT_FALSE(view::readDividers(state, layout, dividers, ranges));
    EXPECT_EQ(dividers.calls, 1);
    EXPECT_EQ(state.channels, before);
    EXPECT_EQ(state.trigger, trigger);
    EXPECT_EQ(ranges.load(), DecoderRanges().load());
}

TEST_F(ViewFixture, ObdRowCountChangeLaysOutAndNotifies) {
    test::RecordingEvents events;
    trigger::setTimeMarkerX(state, layout, 517 + 65);
    // Nine rows are held at eight, and the zero further down at one.
    view::changeObdRowCount(state, layout, 9, &rows, &events);
    EXPECT_EQ(layout.obdRowCount(), 8);
    const auto notes = events.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, test::Ev::LayoutChanged);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(rows.rectsSet[static_cast<std::size_t>(k)], layout.obdRow(k));
    // A fixed pixel as well, since the loop above only compares the rows with the layout's own
    // answer.
    EXPECT_EQ(rows.rectsSet[1].row.top, 544 + 26);
    EXPECT_EQ(state.triggerTimeMarkerX, 582);
    view::changeObdRowCount(state, layout, 0, nullptr, nullptr);  // no rows, no events: still laid out
    EXPECT_EQ(layout.obdRowCount(), 1);
}

TEST_F(ViewFixture, SizeChangeKeepsCursorsAndZeroLinesAtTheirShare) {
    trigger::setTimeMarkerX(state, layout, 517 + 65);  // 10000 us right of the centre
    // A new size keeps the trigger's time and moves its marker, the reverse of a time base change.
    // Cursors keep their share of the plot: 300 of 480 pixels becomes 400 of 640.
    ASSERT_TRUE(view::applyClientSize(state, layout, 1280, 1024, &rows));
    // Plot 800 x 640 from 650 x 480.
    EXPECT_EQ(state.cursorAX, 492);  // 800 x 400 / 650 = 492.3
    EXPECT_EQ(state.cursorBX, 615);  // 615.4
    EXPECT_EQ(state.cursorAY, 400);
    EXPECT_EQ(state.cursorBY, 533);
    EXPECT_EQ(rows.cursorAX, 492);
    // Centre 342, half height 320: 7 V at 2 V/div is 280 pixels up.
    EXPECT_EQ(state.channels[0].zeroY, 62);
    EXPECT_EQ(state.channels[7].zeroY, 622);
    EXPECT_EQ(state.trigger.markerY, 62);
    // 10 ms/div over 800 columns: 125 us per column, so 10000 us is 80 columns right of 635.
    EXPECT_EQ(state.triggerTimeMarkerX, 635 + 80);
    EXPECT_EQ(state.triggerTimeUs, 10000);
    EXPECT_EQ(state.timeTrack.snapshot().trackRect, layout.track());
    EXPECT_EQ(rows.rectsSet[0], layout.obdRow(0));
}

TEST_F(ViewFixture, SizeChangeToZeroChangesNothing) {
    // Either side being zero is enough to refuse, and it must happen before the layout, the
    // cursors or the rows are touched.
    EXPECT_FALSE(view::applyClientSize(state, layout, 0, 768, &rows));
    EXPECT_FALSE(view::applyClientSize(state, layout, 1024, 0, &rows));
    EXPECT_EQ(state.cursorAX, 400);
    EXPECT_EQ(layout.client(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(rows.cursorAX, -1);
}

TEST_F(ViewFixture, SplitterDragRescalesOnlyHeights) {
    trigger::setTimeMarkerX(state, layout, 600);
    const int timeUs = state.triggerTimeUs;
    // The width stays at 650, so everything measured along x keeps its pixel, while heights halve:
    // cursor A goes from 300 to 150.
    view::applySplitterDrag(state, layout, 264, &rows);  // plot 240 high
    EXPECT_EQ(layout.plotHeight(), 240);
    EXPECT_EQ(state.cursorAY, 150);
    EXPECT_EQ(state.cursorBY, 200);
    EXPECT_EQ(state.cursorAX, 400);
    EXPECT_EQ(state.cursorBX, 500);
    EXPECT_EQ(state.triggerTimeMarkerX, 600);
    EXPECT_EQ(state.triggerTimeUs, timeUs);
    // Derived again from the unchanged 7 V offset: 142 - 105 = 37.
    EXPECT_EQ(state.channels[0].zeroY, (22 + 262) / 2 - 105);  // 3.5 divisions of 30 pixels
    EXPECT_EQ(state.timeTrack.snapshot().trackRect, layout.track());
    EXPECT_EQ(rows.rectsSet[2], layout.obdRow(2));
}

// Works without the fixture, whose default view would fill in the scales. With 0 V/div the zero
// lines fall back to the plot's centre, and the level marker with them.
TEST(ViewStart, ZeroRecordsGiveDefinedZeroLines) {
    // Before the default view every record is zero; nothing may divide by zero.
    GraphViewState state;
    CGraphLayout layout;
    view::recomputeZeroLines(state, layout);
    for (const ChannelView& v : state.channels) EXPECT_EQ(v.zeroY, 262);
    EXPECT_EQ(state.trigger.markerY, 262);
}

}  // namespace
}  // namespace kvx
