#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtc/CodeReadings.h"
#include "dtc/TroubleCodeList.h"

namespace kvx {
namespace {

std::vector<std::string> codesOf(std::span<const TroubleCodeRow> rows) {
    std::vector<std::string> codes;
    for (const TroubleCodeRow& row : rows) codes.emplace_back(row.code.view());
    return codes;
}

// Each kind keeps its last answered reading; a reading that failed or never
// ended leaves the one before it, so a report never shows half a list.
TEST(CodeReadings, KeepsTheLastAnsweredReadingOfEachKind) {
    TroubleCodeList list;
    CodeReadings readings;
    EXPECT_FALSE(readings.reading(TroubleCodeKind::Stored));

    list.open();
    list.addCode("0133");
    list.addCode("C123");
    readings.keep(TroubleCodeKind::Stored, list);

    list.open();  // still reading: not kept
    readings.keep(TroubleCodeKind::Pending, list);
    EXPECT_FALSE(readings.reading(TroubleCodeKind::Pending));
    list.answerCame();  // an answer of no codes
    readings.keep(TroubleCodeKind::Pending, list);

    list.open();
    list.readFailed();  // the stored codes read again, and the link gave up
    readings.keep(TroubleCodeKind::Stored, list);

    ASSERT_TRUE(readings.reading(TroubleCodeKind::Stored));
    EXPECT_EQ(codesOf(*readings.reading(TroubleCodeKind::Stored)), (std::vector<std::string>{"P0133", "U0123"}));
    ASSERT_TRUE(readings.reading(TroubleCodeKind::Pending));
    EXPECT_TRUE(readings.reading(TroubleCodeKind::Pending)->empty());
    EXPECT_FALSE(readings.reading(TroubleCodeKind::Permanent));
}

}  // namespace
}  // namespace kvx
