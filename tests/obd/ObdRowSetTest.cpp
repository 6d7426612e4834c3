// The eight OBD value rows as the data block, the layout and cursor A reach
// them, with the catalogue's decoding.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "graph/GraphViewState.h"
#include "graph/ViewCommands.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdRowSet.h"
#include "obd/ObdValueDecoder.h"
#include "support/RecordingEvents.h"
#include "types/ChannelView.h"

namespace kvx {
namespace {

using Block = std::array<ObdPidItem, kObdDataBlockPairs>;

// Builds one answer from a PID and its first two data bytes. The last two bytes stay zero, and
// one-byte values such as those of PID 0x0D leave b at its default.
ObdSlot answer(std::uint8_t pid, std::uint8_t a, std::uint8_t b = 0) { return ObdSlot{pid, {a, b, 0, 0}}; }

// The set works on the same channels that the tests inspect through rows. Keep rows declared above
// set: members are initialised in declaration order, and set(*rows) needs the array to exist.
class ObdRowSetTest : public ::testing::Test {
protected:
    ObdRowSetTest() : rows(std::make_unique<std::array<OBDChannel, 8>>()), set(*rows) {
        for (OBDChannel& row : *rows) row.setPositionDecoder(&obdvalue::rowY);
        // Hands each row its rectangles from the layout; the staircase test later needs
        // row.inner() to place its points.
        view::defaultView(state, layout, &set, nullptr);
    }

    void offerToAll(const ObdSlot& slot, int column) {
        for (OBDChannel& row : *rows) row.addSample(slot, column);
    }
    // Makes the filled history the shown one. Tests that read the shown side call this after
    // adding answers; the staircase test reads historyLength and points directly and does without
    // it.
    void publishAll() {
        for (OBDChannel& row : *rows) row.publish();
    }

    std::unique_ptr<std::array<OBDChannel, 8>> rows;
    ObdRowSet set;
    GraphViewState state;
    CGraphLayout layout;
};

TEST_F(ObdRowSetTest, ThreeItemsGiveThreeRowsAndClearTheRest) {
    // Rows 5 to 7 held something before: the block clears them.
    (*rows)[6].definition().pid = 0x05;
    (*rows)[6].setActive(true);
    // Only three pairs are given. The rest of the array is value-initialised, and those empty
    // pairs are what clears rows 3 to 7.
    const Block block{{{0x0C, 0}, {0x0D, 0}, {0x05, 0}}};
    EXPECT_EQ(set.applyDataBlock(block), 3);
    const std::uint8_t expected[] = {0x0C, 0x0D, 0x05};
    for (std::size_t k = 0; k < 3; ++k) {
        const OBDChannel& row = (*rows)[k];
        EXPECT_EQ(row.pid(), expected[k]) << k;
        EXPECT_TRUE(row.shows()) << k;
        // Assigning the same item straight from the catalogue lets the whole definition be
        // compared, not just the PID.
        ObdPanelDefinition fromCatalogue;
        ASSERT_TRUE(obdcatalogue::assign(fromCatalogue, expected[k], 0));
        EXPECT_EQ(row.definition(), fromCatalogue) << k;
    }
    for (std::size_t k = 3; k < 8; ++k) {
        const OBDChannel& row = (*rows)[k];
        EXPECT_EQ(row.pid(), 0) << k;
        EXPECT_FALSE(row.active()) << k;
        EXPECT_EQ(obdText(row.definition().shortName), "OBD") << k;
        EXPECT_EQ(obdText(row.definition().description), "OBD") << k;
    }

    test::RecordingEvents events;
    view::changeObdRowCount(state, layout, 3, &set, &events);
    EXPECT_EQ(layout.obdRowCount(), 3);
    // All eight rows are checked although the count is 3, because rows beyond the count must
    // follow the layout's rectangles too.
    for (int k = 0; k < 8; ++k) EXPECT_EQ((*rows)[static_cast<std::size_t>(k)].inner(), layout.obdRow(k).inner) << k;
}

TEST_F(ObdRowSetTest, AnEmptyBlockClearsAllEightAndOneEmptyRowStays) {
    EXPECT_EQ(set.applyDataBlock(Block{{{0x0C, 0}, {0x0D, 0}}}), 2);
    // A published answer gives row 0 something to lose; without it the zero lengths below would
    // prove nothing.
    offerToAll(answer(0x0C, 0x10), 4);
    publishAll();
    EXPECT_EQ(set.applyDataBlock(Block{}), 0);
    for (const OBDChannel& row : *rows) {
        EXPECT_EQ(row.pid(), 0);
        EXPECT_FALSE(row.shows());
        // No publish follows the empty block, so applyDataBlock itself has to empty the shown
        // side.
        EXPECT_EQ(row.shownHistoryLength(), 0);
        EXPECT_EQ(row.shownPointCount(), 0);
    }
    test::RecordingEvents events;
    view::changeObdRowCount(state, layout, 0, &set, &events);
    // A request for no rows is held at one.
    EXPECT_EQ(layout.obdRowCount(), 1);
}

TEST_F(ObdRowSetTest, AnswersAtZeroTenAndTwentyFiveOfEngineSpeedGiveTheStaircase) {
    set.applyDataBlock(Block{{{0x0C, 0}}});
    OBDChannel& row = (*rows)[0];
    // The two bytes hold four times the engine speed: 0x0D48 is 3400, so 850 rpm; 0x1F40 is 8000,
    // so 2000 rpm; 0x0500 is 1280, so 320 rpm.
    const ObdSlot answers[] = {answer(0x0C, 0x0D, 0x48), answer(0x0C, 0x1F, 0x40), answer(0x0C, 0x05, 0x00)};
    const int columns[] = {0, 10, 25};
    for (int i = 0; i < 3; ++i) offerToAll(answers[i], columns[i]);

    // Columns count from 0, so a last answer at column 25 makes 26 entries, with each gap
    // repeating the answer before it.
    ASSERT_EQ(row.historyLength(), 26);
    const auto history = [&row](int u) { return row.historyAt(u); };
    for (int u = 0; u <= 9; ++u) EXPECT_EQ(history(u).data, answers[0].data) << u;
    for (int u = 10; u <= 24; ++u) EXPECT_EQ(history(u).data, answers[1].data) << u;
    EXPECT_EQ(history(25).data, answers[2].data);

    std::array<int, 3> y{};
    for (int i = 0; i < 3; ++i) y[i] = obdvalue::decodeForRow(row.definition(), answers[i].data, row.inner()).y;
    EXPECT_GT(y[0], y[1]);  // 851 rpm below 2000 rpm
    const int x0 = row.inner().left + 1;
    // The first answer adds one point and each later one adds two: a step along the old level to
    // the new column, then the new level. Three answers give 1 + 2 + 2 = 5 points. Column 0 lies
    // one pixel right of the inner left edge.
    const PixelPoint staircase[] = {{x0, y[0]}, {x0 + 10, y[0]}, {x0 + 10, y[1]}, {x0 + 25, y[1]}, {x0 + 25, y[2]}};
    ASSERT_EQ(row.pointCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row.points()[i], staircase[i]) << i;
    // The other rows took nothing.
    for (std::size_t k = 1; k < 8; ++k) EXPECT_EQ((*rows)[k].historyLength(), 0) << k;
}

TEST_F(ObdRowSetTest, AnAnswerOfNoRowsPidIsIgnoredByAllEight) {
    set.applyDataBlock(Block{{{0x0C, 0}, {0x0D, 0}, {0x05, 0}}});
    // Rows 3 to 7 have no PID here, and such a row must not act as a catch-all for answers nobody
    // asked for.
    offerToAll(answer(0x11, 0x40), 0);
    offerToAll(answer(0x11, 0x40), 12);
    for (const OBDChannel& row : *rows) {
        EXPECT_EQ(row.historyLength(), 0);
        EXPECT_EQ(row.pointCount(), 0);
    }
}

TEST_F(ObdRowSetTest, TheValueAtCursorAIsTheEntryLeftOfItsColumn) {
    set.applyDataBlock(Block{{{0x0D, 0}}});
    // Answers at columns 0 and 10; a full history has a third one at its last entry.
    const auto fill = [&](bool full) {
        for (OBDChannel& row : *rows) {
            row.clearHistory();
            row.addSample(answer(0x0D, 50), 0);
            row.addSample(answer(0x0D, 72), 10);
            if (full) row.addSample(answer(0x0D, 99), 3999);
        }
        publishAll();
    };
    // A cursor at x reads entry x - 1, so x = 11 reads entry 10, which is 72. The value of PID
    // 0x0D is its data byte unchanged and cannot be negative, which leaves -1 free as the marker.
    const struct {
        bool full;
        int cursorX;
        double value;  // -1: the text "-"
    } cases[] = {
        {false, 1, 50},    // entry 0
        {false, 10, 50},   // entry 9 repeats entry 0
        {false, 11, 72},   // entry 10, the second answer
        {false, 12, -1},    // right of the last answer: the fill left those entries zero
        {false, 400, -1},
        {false, 0, -1},     // left of the history
        {false, -7, -1},
        {true, 3999, 72},  // entry 3998 repeats the second answer
        {true, 4000, 99},  // the history's last entry
        {true, 4001, -1},   // beyond the history: nothing is read
    };
    for (const auto& c : cases) {
        fill(c.full);
        // The view command passes the column on to all eight rows through the set, and cursorValue
        // then takes it from the row.
        view::setCursorAX(state, c.cursorX, &set);
        for (const OBDChannel& row : *rows) EXPECT_EQ(row.valueColumn(), c.cursorX);
        const ObdDecodedValue shown = obdvalue::cursorValue((*rows)[0]);
        if (c.value < 0) {
            EXPECT_EQ(shown.textView(), "-") << c.cursorX;
        } else {
            EXPECT_EQ(shown.value, c.value) << c.cursorX;
            EXPECT_NE(shown.textView(), "-") << c.cursorX;
        }
    }
}

TEST_F(ObdRowSetTest, DefaultViewHidesEveryRowUntilTheNextBlock) {
    set.applyDataBlock(Block{{{0x0C, 0}, {0x0D, 0}, {0x05, 0}}});
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE((*rows)[k].shows());
    // The constructor applied this view to rows without a PID; running it again after a block
    // shows that it also hides rows that were visible.
    view::defaultView(state, layout, &set, nullptr);
    for (std::size_t k = 0; k < 8; ++k) {
        const OBDChannel& row = (*rows)[k];
        EXPECT_FALSE(row.shows()) << k;
        EXPECT_EQ(row.colour(), kDefaultChannelColours[k]) << k;
        EXPECT_EQ(row.inner(), layout.obdRow(static_cast<int>(k)).inner) << k;
    }
    EXPECT_EQ((*rows)[0].pid(), 0x0C);  // the definition stays; only drawing stops
    set.applyDataBlock(Block{{{0x0C, 0}}});
    EXPECT_TRUE((*rows)[0].shows());
}

}  // namespace
}  // namespace kvx
