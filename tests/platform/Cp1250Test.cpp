#include <gtest/gtest.h>

#include "platform/Cp1250.h"

namespace kvx {
namespace {

TEST(Cp1250, HungarianLettersRoundTrip) {
    // "Fájl művelet hiba!" uses á (0xE1) and ű (0xFB, a letter CP1250 has and Latin-1 lacks).
    const std::string cp = "F\xE1jl m\xFBvelet hiba! \x8A\xDB";
    const std::string utf8 = cp1250ToUtf8(cp);
    EXPECT_EQ(utf8, "Fájl művelet hiba! ŠŰ");
    EXPECT_EQ(utf8ToCp1250(utf8), cp);
}

TEST(Cp1250, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToCp1250("a\xE2\x82\xAC" "b"), "a\x80" "b");  // euro sign is 0x80
    EXPECT_EQ(utf8ToCp1250("漢"), "?");
    EXPECT_EQ(utf8ToCp1250("x\xC3"), "x?");  // truncated sequence
    EXPECT_EQ(cp1250ToUtf8("\x81"), "\xEF\xBF\xBD");  // unassigned byte
}

}  // namespace
}  // namespace kvx
