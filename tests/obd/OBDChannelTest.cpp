#include <gtest/gtest.h>

#include "acquisition/OBDChannel.h"

namespace kvx {
namespace {

std::int32_t levelOfA(const ObdPanelDefinition&, const ObdSlot& answer, const Rect& inner) {
    return inner.bottom - answer.data[0];
}

ObdSlot rpm(std::uint8_t a) { return ObdSlot{0x0C, {a, 0, 0, 0}}; }

class OBDChannelTest : public ::testing::Test {
protected:
    OBDChannel row;
    const Rect inner{192, 554, 842, 605};
    void SetUp() override {
        row.setRectanglesColourActive({10, 544, 854, 615}, {10, 544, 180, 615}, {180, 544, 854, 615}, inner, 0xFF,
                                      true);
        row.definition().pid = 0x0C;
        row.setPositionDecoder(&levelOfA);
    }
};

TEST_F(OBDChannelTest, AnswersAtColumnsZeroTenAndTwentyFiveMakeAStaircase) {
    row.addSample(rpm(10), 0);
    row.addSample(rpm(20), 10);
    row.addSample(rpm(30), 25);
    ASSERT_EQ(row.historyLength(), 26);
    const auto h = [this](int u) { return row.historyAt(u); };
    for (int u = 0; u <= 9; ++u) EXPECT_EQ(h(u).data[0], 10) << u;
    for (int u = 10; u <= 24; ++u) EXPECT_EQ(h(u).data[0], 20) << u;
    EXPECT_EQ(h(25).data[0], 30);
    EXPECT_EQ(h(26).pid, 0);  // beyond the length: zero bytes

    ASSERT_EQ(row.pointCount(), 5);
    const auto& p = row.points();
    EXPECT_EQ(p[0], (PixelPoint{193, 595}));
    EXPECT_EQ(p[1], (PixelPoint{203, 595}));  // horizontal step at the old level
    EXPECT_EQ(p[2], (PixelPoint{203, 585}));
    EXPECT_EQ(p[3], (PixelPoint{218, 585}));
    EXPECT_EQ(p[4], (PixelPoint{218, 575}));
}

TEST_F(OBDChannelTest, OnlyItsOwnPidIsTaken) {
    row.addSample(ObdSlot{0x0D, {5, 0, 0, 0}}, 3);
    row.addSample(ObdSlot{0, {5, 0, 0, 0}}, 3);
    EXPECT_EQ(row.historyLength(), 0);
    EXPECT_EQ(row.pointCount(), 0);
}

TEST_F(OBDChannelTest, FirstAnswerAfterColumnZeroStartsFromAnEmptyEntry) {
    row.addSample(rpm(40), 4);
    ASSERT_EQ(row.historyLength(), 5);
    for (int u = 0; u < 4; ++u) EXPECT_EQ(row.historyAt(u).pid, 0) << u;  // "-" until the answer
    EXPECT_EQ(row.historyAt(4).data[0], 40);
    EXPECT_EQ(row.pointCount(), 1);

    // A second answer for the latest answer's column becomes that column's
    // entry, and the column's vertical reaches its level.
    row.addSample(rpm(41), 4);
    ASSERT_EQ(row.historyLength(), 5);
    EXPECT_EQ(row.historyAt(4).data[0], 41);
    ASSERT_EQ(row.pointCount(), 2);
    EXPECT_EQ(row.points()[1], (PixelPoint{inner.left + 5, inner.bottom - 41}));

    // An answer at column 0 starts the row again.
    row.addSample(rpm(42), 0);
    EXPECT_EQ(row.historyLength(), 1);
    EXPECT_EQ(row.pointCount(), 1);
}

TEST_F(OBDChannelTest, AnswersBeyondTheArraysAreIgnored) {
    row.addSample(rpm(1), -1);
    row.addSample(rpm(1), 4000);
    EXPECT_EQ(row.historyLength(), 0);
    row.addSample(rpm(1), 3999);
    EXPECT_EQ(row.historyLength(), 4000);
    row.addSample(rpm(2), 3999);  // no room left
    EXPECT_EQ(row.historyLength(), 4000);
    // Many answers per column (a slow time base): one entry per column, each
    // the column's latest answer, and at most four points per column that
    // reach the lowest and highest level of the column.
    OBDChannel busy;
    busy.definition().pid = 0x0C;
    busy.setPositionDecoder(&levelOfA);
    for (int k = 0; k < 40000; ++k) busy.addSample(rpm(static_cast<std::uint8_t>(k % 20 == 7 ? 200 : k / 20)), 1 + k / 20);
    EXPECT_EQ(busy.historyLength(), 2001);
    EXPECT_EQ(busy.historyAt(1).data[0], 0);
    EXPECT_EQ(busy.historyAt(100).data[0], 99);
    EXPECT_EQ(busy.pointCount(), 4 * 2000);
    // Column 2: the step from column 1's level, then its lowest and highest y
    // (levels 200 and 1) and its latest answer.
    const auto& p = busy.points();
    const std::int32_t bottom = busy.inner().bottom;
    EXPECT_EQ(p[4], (PixelPoint{p[3].x + 1, bottom - 0}));
    EXPECT_EQ(p[5], (PixelPoint{p[4].x, bottom - 200}));
    EXPECT_EQ(p[6], (PixelPoint{p[4].x, bottom - 1}));
    EXPECT_EQ(p[7], (PixelPoint{p[4].x, bottom - 1}));
}

TEST_F(OBDChannelTest, ClearEmptiesTheHistoryAndResetsTheDefinition) {
    row.addSample(rpm(10), 7);
    row.setValueColumn(5);
    row.clearHistory();
    EXPECT_EQ(row.historyLength(), 0);
    EXPECT_EQ(row.pointCount(), 0);
    EXPECT_EQ(row.historyAt(7).pid, 0);
    EXPECT_EQ(row.pid(), 0x0C);
    EXPECT_TRUE(row.shows());

    // The user-interface thread's clear empties what is drawn.
    row.addSample(rpm(10), 7);
    row.publish();
    ASSERT_EQ(row.shownHistoryLength(), 8);
    row.clear();
    EXPECT_EQ(row.shownHistoryLength(), 0);
    EXPECT_EQ(row.shownPointCount(), 0);
    EXPECT_EQ(row.shownHistoryAt(7).pid, 0);
    EXPECT_EQ(row.pid(), 0);
    EXPECT_FALSE(row.active());
    EXPECT_EQ(obdText(row.definition().shortName), "OBD");
    EXPECT_EQ(row.inner(), inner);  // place and colour stay
    EXPECT_EQ(row.colour(), 0xFFu);
}

TEST_F(OBDChannelTest, PublishHandsTheWorkSideToDrawingAndStartsOnTheOther) {
    row.addSample(rpm(10), 0);
    row.addSample(rpm(20), 3);
    EXPECT_EQ(row.shownHistoryLength(), 0);  // nothing published yet
    row.publish();
    EXPECT_EQ(row.shownHistoryLength(), 4);
    EXPECT_EQ(row.shownPointCount(), 3);
    EXPECT_EQ(row.shownHistoryAt(3).data[0], 20);

    // The next fill works on the other side; what is drawn stays until it publishes.
    row.clearHistory();
    row.addSample(rpm(30), 0);
    EXPECT_EQ(row.historyLength(), 1);
    EXPECT_EQ(row.shownHistoryLength(), 4);
    EXPECT_EQ(row.shownHistoryAt(0).data[0], 10);
    row.publish();
    EXPECT_EQ(row.shownHistoryLength(), 1);
    EXPECT_EQ(row.shownHistoryAt(0).data[0], 30);
    EXPECT_EQ(row.shownHistoryAt(3).pid, 0);  // that side was cleared before it was refilled
}

TEST(OBDChannel, WithoutADecoderAnswersSitOnTheTimeAxis) {
    OBDChannel row;
    row.setRectangles({}, {}, {}, Rect{0, 10, 100, 60});
    row.definition().pid = 0x0D;
    row.addSample(ObdSlot{0x0D, {99, 0, 0, 0}}, 0);
    EXPECT_EQ(row.points()[0], (PixelPoint{1, 60}));
    EXPECT_FALSE(row.shows());  // a PID but not active
}

}  // namespace
}  // namespace kvx
