// The fill's kept answer positions on their own: when a kept y is used and
// when the answer is decoded again.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "acquisition/FillAnswerPositions.h"
#include "acquisition/OBDChannel.h"

namespace kvx {
namespace {

int gDecodes = 0;
std::int32_t countedY(const ObdPanelDefinition& definition, const ObdSlot& answer, const Rect& inner) {
    ++gDecodes;
    return inner.top + definition.valueIndex + answer.data[0];
}
// Far outside 16 bits, as a damaged range puts it.
std::int32_t farY(const ObdPanelDefinition&, const ObdSlot& answer, const Rect&) {
    ++gDecodes;
    return 100000 + answer.data[0];
}

class FillAnswerPositionsTest : public ::testing::Test {
protected:
    FillAnswerPositions positions;
    std::array<OBDChannel, ObdRowsByPid::kRows> rows;
    const ObdSlot answer{0x0C, {7, 0, 0, 0}};

    void SetUp() override {
        gDecodes = 0;
        for (OBDChannel& row : rows) {
            row.definition().pid = 0x0C;
            row.setRectangles(Rect{}, Rect{}, Rect{}, Rect{0, 100, 10, 200});
            row.setPositionDecoder(&countedY);
        }
    }
    // One fill's look-up of the answer at `position` in row 0; true when it was decoded.
    bool decodedIn(std::uint32_t logEnd, std::uint32_t position, std::int32_t expectedY) {
        positions.beginFill(rows.data(), logEnd);
        const int before = gDecodes;
        rows[0].clearHistory();  // forgets the row's own last answer
        EXPECT_EQ(positions.positionOf(position, answer, rows[0]), expectedY);
        return gDecodes != before;
    }
};

TEST_F(FillAnswerPositionsTest, KeepsAPositionUntilItsRowOrTheLogChanges) {
    EXPECT_TRUE(decodedIn(100, 40, 107));
    EXPECT_FALSE(decodedIn(100, 40, 107));
    EXPECT_FALSE(decodedIn(200, 40, 107));  // newer answers leave the older ones
    EXPECT_TRUE(decodedIn(200, 40 + kAnswerLogEntries, 107));  // the same entry, another position

    struct Change {
        const char* what;
        void (*apply)(OBDChannel&);
        std::int32_t y;
    };
    const Change changes[] = {
        {"value index", [](OBDChannel& row) { row.definition().valueIndex = 2; }, 109},
        {"range", [](OBDChannel& row) { row.definition().lowerEnd = -5.0; }, 109},
        {"unit", [](OBDChannel& row) { row.definition().unit[0] = 'V'; }, 109},
        {"inner rectangle", [](OBDChannel& row) { row.setRectangles(Rect{}, Rect{}, Rect{}, Rect{0, 50, 10, 200}); }, 59},
        {"decoder", [](OBDChannel& row) { row.setPositionDecoder(&farY); }, 100007},
    };
    std::uint32_t position = 1000;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(decodedIn(5000, position, rows[0].positionOf(answer)));
        ASSERT_FALSE(decodedIn(5000, position, rows[0].positionOf(answer)));
        change.apply(rows[7]);  // any row's change: the routing of PIDs may have changed with it
        change.apply(rows[0]);
        EXPECT_TRUE(decodedIn(5000, position, change.y));
        ++position;
    }
    // A y outside 16 bits is not kept.
    EXPECT_TRUE(decodedIn(5000, 2000, 100007));
    EXPECT_TRUE(decodedIn(5000, 2000, 100007));

    // Positions that counted past 2^32 start again from small numbers.
    rows[0].setPositionDecoder(&countedY);
    EXPECT_TRUE(decodedIn(0xFFFFFF00u, 3000, rows[0].positionOf(answer)));
    EXPECT_FALSE(decodedIn(0xFFFFFF00u, 3000, rows[0].positionOf(answer)));
    EXPECT_TRUE(decodedIn(4000, 3000, rows[0].positionOf(answer)));
}

TEST_F(FillAnswerPositionsTest, ManyRowChangesNeverBringAnOldPositionBack) {
    // The changes are counted in 16 bits: after 65536 of them (the last one
    // below, at the look-up) an old entry would look current again, were the
    // entries not cleared on the way.
    EXPECT_TRUE(decodedIn(100, 40, 107));
    for (int k = 0; k < 65535; ++k) {
        rows[1].definition().valueIndex = static_cast<std::uint8_t>(k % 2 + 1);
        positions.beginFill(rows.data(), 100);
    }
    rows[1].definition().valueIndex = 0;
    EXPECT_TRUE(decodedIn(100, 40, 107));
}

}  // namespace
}  // namespace kvx
