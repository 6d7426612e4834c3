// The table of generic descriptions, checked entry by entry: each code lies in
// a range the standard defines for every maker, fits a record's description
// field, reads as clean Windows-1250 text, and is described once.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "dtc/DescriptionTable.h"
#include "dtc/GenericDescriptionTexts.h"
#include "platform/Cp1250.h"

namespace kvx {
namespace {

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool decimalDigit(char c) { return c >= '0' && c <= '9'; }

// The generic range a code belongs to, written out independently of the
// lookup's manufacturer test; empty for a code outside every generic range
// this table may hold.
std::string genericRange(std::string_view code) {
    if (code.size() != 5 || !hexDigit(code[2]) || !hexDigit(code[3]) || !hexDigit(code[4])) return {};
    const std::string_view head = code.substr(0, 2);
    if (head == "P0") return code[2] == 'A' ? "P0A" : decimalDigit(code[2]) ? "P0" : "";
    if (head == "P2") return decimalDigit(code[2]) || code[2] == 'A' ? "P2" : "";
    if (code.substr(0, 3) == "P34") return "P34";
    if (head == "U0") {
        // U0001..U0399, written in decimal digits.
        const bool decimal = decimalDigit(code[2]) && decimalDigit(code[3]) && decimalDigit(code[4]);
        return decimal && code[2] <= '3' && code.substr(1) != "0000" ? "U0" : "";
    }
    if (head == "C0" || head == "B0") return std::string(head);
    return {};
}

TEST(GenericDescriptionTexts, EveryCodeLiesInAGenericRange) {
    for (const GenericDescription& d : genericDescriptions()) {
        EXPECT_FALSE(genericRange(d.code).empty()) << d.code;
    }
}

TEST(GenericDescriptionTexts, CodesAscendAndNoneRepeatsABuiltInRecord) {
    std::string_view previous;
    for (const GenericDescription& d : genericDescriptions()) {
        EXPECT_LT(previous, d.code);
        previous = d.code;
        // The built-in records win for their codes: a copy here would never be shown.
        EXPECT_TRUE(DescriptionTable::instance().describe(d.code).empty()) << d.code;
    }
}

TEST(GenericDescriptionTexts, TextsFitTheRecordFieldWithoutStraySpaces) {
    for (const GenericDescription& d : genericDescriptions()) {
        const std::string_view text = d.text.view();
        SCOPED_TRACE(std::string(d.code));
        ASSERT_FALSE(text.empty());
        EXPECT_LE(text.size(), DescriptionTable::kDescriptionBytes);
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');  // a trailing space ends a narrow column in ".."
        EXPECT_EQ(text.find("  "), std::string_view::npos);
    }
}

TEST(GenericDescriptionTexts, TextsAreCleanCp1250) {
    for (const GenericDescription& d : genericDescriptions()) {
        const std::string_view text = d.text.view();
        SCOPED_TRACE(std::string(d.code));
        for (const char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20u);  // no control characters
        const std::string utf8 = cp1250ToUtf8(text);
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);  // no unassigned byte
        EXPECT_EQ(utf8ToCp1250(utf8), text);
    }
}

TEST(GenericDescriptionTexts, NoTextRepeatsAnotherDescription) {
    std::map<std::string, std::string> seen;  // text, code
    for (int digit = DescriptionTable::kFirstDigit; digit <= DescriptionTable::kLastDigit; ++digit) {
        for (const DescriptionTable::Record& record : DescriptionTable::instance().array(digit)) {
            std::string_view text = DescriptionTable::description(record);
            while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            seen.emplace(std::string(text), std::string(DescriptionTable::code(record)));
        }
    }
    for (const GenericDescription& d : genericDescriptions()) {
        const auto [it, inserted] = seen.emplace(std::string(d.text.view()), std::string(d.code));
        EXPECT_TRUE(inserted) << d.code << " repeats " << it->second << ": " << cp1250ToUtf8(d.text.view());
    }
}

}  // namespace
}  // namespace kvx
