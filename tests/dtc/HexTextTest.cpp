#include <gtest/gtest.h>

#include <string_view>

#include "device/HexText.h"

namespace kvx {
namespace {

TEST(HexText, DigitValuesInEitherCase) {
    const std::string_view digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
    for (char c : std::string_view("gG :@`/ \r\n\x7f\xff")) EXPECT_EQ(hexDigitValue(c), -1) << int(c);
}

struct ByteCase {
    std::string_view text;
    std::size_t pos;
    int expected;
};

TEST(HexText, ReadsOneByteSkippingNonDigits) {
    const ByteCase cases[] = {
        {"43 03 01", 3, 0x03},
        {"43 fE 01", 3, 0xFE},
        {"43    7A", 3, 0x7A},        // spaces before the byte are skipped
        {"43 \r\n", 3, 0},            // text ends before a digit
        {"43", 3, 0},                 // position past the end
        {"43", 2, 0},                 // position at the end
        {"43 5", 3, 0x50},            // a lone digit is the high nibble
        {"43 5 6", 3, 0x50},          // the low nibble must follow at once
        {"43 xyz9", 3, 0x90},
        {"", 0, 0},
    };
    for (const ByteCase& c : cases) EXPECT_EQ(readHexByte(c.text, c.pos), c.expected) << c.text << " @" << c.pos;
}

}  // namespace
}  // namespace kvx
