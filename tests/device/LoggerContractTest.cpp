#include "device/LoggerContract.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvx::logger {
namespace {

// The range table: volts per division, range code of the "E" command and the
// two-bit divider code of the divider word, each row read in every direction.
struct RangeRow {
    double voltsPerDiv;
    std::uint8_t rangeCode;
    unsigned dividerCode;
};
constexpr RangeRow kRanges[] = {
    {0.2, kRangeCode02V, 0}, {0.5, kRangeCode05V, 1}, {2.0, kRangeCode2V, 2}, {5.0, kRangeCode5V, 3}};

TEST(RangeTable, EveryRangeMapsBothWays) {
    for (const RangeRow& row : kRanges) {
        EXPECT_EQ(rangeCodeOf(row.voltsPerDiv), row.rangeCode) << row.voltsPerDiv;
        EXPECT_EQ(voltsPerDivOfRangeCode(row.rangeCode), row.voltsPerDiv) << int{row.rangeCode};
        EXPECT_EQ(voltsPerDivOfDividerCode(row.dividerCode), row.voltsPerDiv) << row.dividerCode;
        EXPECT_EQ(row.dividerCode + 1u, row.rangeCode);
    }
}

TEST(RangeTable, OnlyTheExactFourValuesHaveARangeCode) {
    for (double vpd : {1.0, 0.5000001, 2.0000001, 0.0, -2.0, 10.0})
        EXPECT_EQ(rangeCodeOf(vpd), kNoRangeCode) << vpd;
    for (unsigned code : {0u, 5u, 255u}) EXPECT_EQ(voltsPerDivOfRangeCode(code), 0.0) << code;
}

TEST(RangeTable, DividerWordHoldsTwoBitsPerChannel) {
    const std::uint16_t word = 0b11'10'01'00'00'01'10'11;  // channel 0 in the low bits
    const double expected[8] = {5.0, 2.0, 0.5, 0.2, 0.2, 0.5, 2.0, 5.0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(voltsPerDivOfDividerCode(dividerCodeOf(word, k)), expected[k]) << k;
}

}  // namespace
}  // namespace kvx::logger
