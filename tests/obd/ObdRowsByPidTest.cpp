/*
 * Checks that routing answers by PID leaves the rows exactly as offering every answer to every row
 * would. One reproducible stream of answers feeds two identical banks of eight rows, one by each
 * way, and their histories and points are then compared. A second test runs the stream twice
 * through one routed bank and holds each newest point against a fresh decoding. The routing table
 * is built once, after the rows have their PIDs, and is not rebuilt when only a range end changes.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "acquisition/ObdRowsByPid.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdRowSet.h"

namespace kvx {
namespace {

// Eight rows as a data block leaves them: two rows share PID 0C, one row has
// no PID, one has a PID but is inactive (it still takes its answers).
struct RowBank {
    // This initialiser runs before the constructor's body, which already needs the rows.
    std::unique_ptr<std::array<OBDChannel, 8>> rows = std::make_unique<std::array<OBDChannel, 8>>();
    RowBank() {
        struct Pair {
            std::uint8_t pid;
            std::uint8_t item;
            bool active;
        };
        constexpr std::array<Pair, 8> kPairs = {{{0x0C, 0, true},
                                                 {0x0D, 0, true},
                                                 {0x00, 0, false},
                                                 {0x0C, 0, true},
                                                 {0x05, 0, false},
                                                 {0x01, 1, true},
                                                 {0x14, 1, true},
                                                 {0x11, 0, true}}};
        for (std::size_t k = 0; k < 8; ++k) {
            OBDChannel& row = (*rows)[k];
            // Rows lie 60 pixels apart and are 55 high, so their inner areas do not overlap and a
            // point computed with another row's rectangle would show up as a different y.
            const std::int32_t top = 500 + 60 * static_cast<std::int32_t>(k);
            row.setRectanglesColourActive({10, top, 854, top + 55}, {10, top, 180, top + 55}, {180, top, 854, top + 55},
                                          {192, top + 5, 842, top + 50}, 0xFF, false);
            if (kPairs[k].pid != 0) {
                // EXPECT rather than ASSERT, because a fatal assertion returns from the function
                // and cannot be used in a constructor.
                EXPECT_TRUE(obdcatalogue::assign(row.definition(), kPairs[k].pid, kPairs[k].item));
            }
            row.setActive(kPairs[k].active);
            row.setPositionDecoder(&obdvalue::rowY);
            row.clearHistory();
        }
    }
    OBDChannel& operator[](std::size_t k) { return (*rows)[k]; }
};

// Answers of every PID the rows know and some they do not, data often
// repeating (as a vehicle's values do) and often new.
std::vector<std::pair<ObdSlot, std::int32_t>> answerStream() {
    constexpr std::array<std::uint8_t, 7> kPids = {0x0C, 0x0D, 0x05, 0x01, 0x14, 0x11, 0x2F};
    // The fixed seed gives the same answers on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::pair<ObdSlot, std::int32_t>> answers;
    std::array<std::uint8_t, 4> data{0x12, 0x34, 0, 0};
    std::int32_t column = 0;
    for (int n = 0; n < 3000; ++n) {
        // About one answer in three brings new bytes. Otherwise the old ones carry over, even to
        // an answer of another PID, so equal bytes do not mean an equal position.
        if (random() % 3 == 0) data = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random() % 4), 0, 0};
        answers.push_back({ObdSlot{kPids[random() % kPids.size()], data}, column});
        // Steps of 0, 1 or 2 average one column, so 3000 answers end near column 3000.
        column += static_cast<std::int32_t>(random() % 3);  // answers also share a column
    }
    return answers;
}

void expectSameRows(RowBank& a, RowBank& b) {
    for (std::size_t k = 0; k < 8; ++k) {
        // Lengths and counts come first, since the point loop below is bounded by the count of a
        // alone.
        ASSERT_EQ(a[k].historyLength(), b[k].historyLength()) << k;
        ASSERT_EQ(a[k].pointCount(), b[k].pointCount()) << k;
        // Runs over the whole history, not just its filled part, so a stray write past the length
        // is found too.
        for (std::int32_t e = 0; e < static_cast<std::int32_t>(OBDChannel::kHistoryEntries); ++e) {
            ASSERT_EQ(a[k].historyAt(e).pid, b[k].historyAt(e).pid) << k << "/" << e;
            ASSERT_EQ(a[k].historyAt(e).data, b[k].historyAt(e).data) << k << "/" << e;
        }
        for (std::int32_t p = 0; p < a[k].pointCount(); ++p)
            ASSERT_EQ(a[k].points()[static_cast<std::size_t>(p)], b[k].points()[static_cast<std::size_t>(p)]) << k << "/" << p;
    }
}

TEST(ObdRowsByPid, RoutingGivesWhatOfferingToEveryRowGives) {
    RowBank plain;
    RowBank routed;
    ObdRowsByPid byPid;
    byPid.build(routed.rows->data());
    // Bit k stands for row k: 0b1001 is rows 0 and 3, which share the PID, and 0b10000 is row 4,
    // routed although inactive. PID 0 yields no rows even though row 2 has it.
    EXPECT_EQ(byPid.rowsOf(0x0C), 0b1001);
    EXPECT_EQ(byPid.rowsOf(0x05), 0b10000);
    EXPECT_EQ(byPid.rowsOf(0x00), 0);
    EXPECT_EQ(byPid.rowsOf(0x2F), 0);
    for (const auto& [answer, column] : answerStream()) {
        for (std::size_t k = 0; k < 8; ++k) plain[k].addSample(answer, column);
        byPid.offer(answer, column);
    }
    // Guards against a hollow pass, as two banks that took nothing would also compare equal.
    EXPECT_GT(plain[0].pointCount(), 100);
    EXPECT_EQ(plain[2].pointCount(), 0);
    expectSameRows(plain, routed);
}

// Repeated data bytes reuse the last position; every point still sits where
// the row's decoding puts its answer, also after the definition changed
// between two fills.
TEST(ObdRowsByPid, ReusedPositionsAreTheDecodedOnes) {
    RowBank bank;
    ObdRowsByPid byPid;
    byPid.build(bank.rows->data());
    const auto answers = answerStream();
    // The end changes while the answers stay the same, so a position kept from the first pass
    // would be wrong in the second. The bytes 0x12 0x34 mean 1165 rpm: about 7 % of the way from 0
    // to 16383.75, but 29 % of the way to 4000.
    for (const double upperEnd : {16383.75, 4000.0}) {
        for (std::size_t k = 0; k < 8; ++k) {
            bank[k].clearHistory();
            if (bank[k].pid() == 0x0C) bank[k].definition().upperEnd = upperEnd;
        }
        for (const auto& [answer, column] : answers) {
            const std::uint8_t rows = byPid.rowsOf(answer.pid);
            byPid.offer(answer, column);
            for (std::size_t k = 0; k < 8; ++k) {
                // Skips rows the answer was not routed to, and rows whose history is already full.
                if (((rows >> k) & 1u) == 0 || bank[k].historyLength() > static_cast<std::int32_t>(OBDChannel::kHistoryEntries) - 1)
                    continue;
                const std::int32_t count = bank[k].pointCount();
                ASSERT_GT(count, 0);
                // The newest point must belong to the answer just offered, also when it shares its
                // column with the one before.
                EXPECT_EQ(bank[k].points()[static_cast<std::size_t>(count - 1)].y,
                          obdvalue::rowY(bank[k].definition(), answer, bank[k].inner()))
                    << k << " at " << column << " upper end " << upperEnd;
            }
        }
    }
}

}  // namespace
}  // namespace kvx
