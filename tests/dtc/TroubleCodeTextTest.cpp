#include <gtest/gtest.h>

#include <string_view>

#include "dtc/EcuText.h"
#include "dtc/TroubleCodeText.h"

namespace kvx {
namespace {

struct FormatCase {
    std::string_view raw;
    std::string_view text;
};

TEST(TroubleCodeText, FirstHexDigitPicksSystemAndDigit) {
    const FormatCase cases[] = {
        {"0123", "P0123"}, {"1123", "P1123"}, {"2123", "P2123"}, {"3123", "P3123"},
        {"4ABC", "C0ABC"}, {"5123", "C1123"}, {"6123", "C2123"}, {"7123", "C3123"},
        {"8123", "B0123"}, {"9f01", "B1f01"}, {"A123", "B2123"}, {"B123", "B3123"},
        {"C123", "U0123"}, {"D123", "U1123"}, {"E000", "U2000"}, {"F123", "U3123"},
        // lower-case first digits pick the same system
        {"a123", "B2123"}, {"b123", "B3123"}, {"c123", "U0123"}, {"d123", "U1123"}, {"e123", "U2123"}, {"f123", "U3123"},
        // the filler formats like any code; dropping it is the list's business
        {"0000", "P0000"},
        // the last three characters are copied, not checked
        {"0x:z", "P0x:z"},
    };
    for (const FormatCase& c : cases) {
        const std::optional<TroubleCodeText> text = formatCode(c.raw);
        ASSERT_TRUE(text) << c.raw;
        EXPECT_EQ(text->view(), c.text) << c.raw;
    }
}

TEST(TroubleCodeText, NoTextWithoutLeadingHexDigitOrFourCharacters) {
    for (std::string_view raw : {"G123", "g123", " 123", "\r\n00", "-123", "", "012", "01234"}) {
        EXPECT_FALSE(formatCode(raw)) << raw;
    }
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

TEST(EcuText, HeaderSenderInItsOwnWidth) {
    const struct {
        std::uint32_t ecu;
        std::string_view text;
    } cases[] = {
        {0, ""},                  // no header: nothing to show
        {0x10, "10"},             // ISO 9141 / KWP / J1850 source address
        {0x7E8, "7E8"},           // CAN 11-bit
        {0x7E9, "7E9"},
        {0x18DAF110, "18DAF110"}, // CAN 29-bit
        {0x18DAF111, "18DAF111"},
    };
    for (const auto& c : cases) EXPECT_EQ(ecuText(c.ecu).view(), c.text) << c.ecu;
}

}  // namespace
}  // namespace kvx
