#include <gtest/gtest.h>

#include "obd/ObdEchoMarker.h"
#include "obd/ObdText.h"

namespace kvx {
namespace {

struct HexCase {
    const char* text;
    std::size_t position;
    int value;
};

TEST(ObdText, HexByteReading) {
    const HexCase cases[] = {
        {"41 00 BE 3E", 6, 0xBE}, {"41 00 be 3e", 9, 0x3E}, {"41 00 Be", 6, 0xBE},
        {"41 0C   1A", 5, 0x1A},   // leading non-hex characters are skipped
        {"41 01 8\r\n", 6, 0x80},  // a lone digit is the high nibble
        {"41 01 8", 6, 0x80},      // also at the end of the text
        {"41 01", 5, 0},           // position at the end
        {"41 01", 50, 0},          // position beyond the end
        {"41 01 \r\n", 5, 0},      // nothing but non-hex characters left
        {"xyz7", 0, 0x70},         {"ff", 0, 0xFF}, {"", 0, 0},
    };
    for (const HexCase& c : cases) EXPECT_EQ(obdtext::readHexByte(c.text, c.position), c.value) << c.text << " @" << c.position;
}


TEST(ObdText, PrefixIgnoresCase) {
    EXPECT_TRUE(obdtext::startsWithIgnoreCase("Elm327 v1.5", "ELM327"));
    EXPECT_TRUE(obdtext::startsWithIgnoreCase("abc", ""));
    EXPECT_FALSE(obdtext::startsWithIgnoreCase("ELM32", "ELM327"));
    EXPECT_FALSE(obdtext::startsWithIgnoreCase("\xc1" "B", "\xe1" "b"));  // only ASCII letters fold
}

struct EchoCase {
    const char* line;
    const char* request;
    bool echo;
};

TEST(ObdText, EchoRecognition) {
    const EchoCase cases[] = {
        {"0101\r\n", "0101\r\n", true},   {"ATPC\r\n", "atpc\r\n", true},   {"03\r\n", "03\r\n", true},
        {"0101\r\r\n", "0101\r\n", true},  // the interpreter's CR kept: compared with the request's CR
        {"0100\r\n", "0101\r\n", false},  {"41 01 00\r\n", "0101\r\n", false},
        {"0101 0101\r\n", "0101\r\n", false},  // longer than the request
        {"\r\n", "0101\r\n", false},      {"", "0101\r\n", false},
    };
    for (const EchoCase& c : cases) EXPECT_EQ(isObdEchoOf(c.line, c.request), c.echo) << c.line;
}

}  // namespace
}  // namespace kvx
