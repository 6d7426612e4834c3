/*
 * Checks how the four data bytes of an OBD answer become a number, a text and a height on the
 * graph. Two tables hold exact expected results: one runs through obdvalue::decode for value and
 * text, the other through decodeForRow and rowPositionY for the y coordinate. Other tests walk the
 * catalogue instead, so an item added there is checked for a rule, its fixedRow flag and the
 * agreement of the two position paths without a new table row. Tests of positions first fill an
 * ObdPanelDefinition with obdcatalogue::assign, which supplies the range that scales the value.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "obd/ObdCatalogue.h"
#include "obd/ObdValueDecoder.h"
#include "platform/Cp1250.h"

namespace kvx {
namespace {

// The index picks one of several values packed in the same answer. For PID 0x01, index 0 is the
// low seven bits of A (0x83 gives 3), index 1 its top bit, index 2 the low half of B followed by
// C, and index 3 the high half of B followed by D.
struct DecodeCase {
    std::uint8_t pid;
    std::uint8_t index;
    std::array<std::uint8_t, 4> data;  // A, B, C, D
    // For a state this is the code left after masking, not the raw byte: PID 0x12 with A 0xFA
    // expects 2.
    double value;
    // Leading spaces count: 83 for PID 0x0F is six spaces and two digits, eight characters in all.
    const char* text;  // UTF-8
};

// One case or more per decoding rule, with the exact text: the catalogue's
// decimals of the value, right-aligned.
const DecodeCase kCases[] = {
    {0x01, 0, {0x83, 0x07, 0x65, 0x04}, 3.0, "  3"},
    {0x01, 0, {0x7F, 0, 0, 0}, 127.0, "127"},
    {0x01, 1, {0x83, 0, 0, 0}, 1.0, "BE"},
    {0x01, 1, {0x7F, 0, 0, 0}, 0.0, "KI"},
    {0x01, 2, {0x00, 0x07, 0x65, 0x00}, 0x765, "011101100101"},
    {0x01, 2, {0x00, 0xF7, 0x65, 0x00}, 0x765, "011101100101"},  // the high half of B is the other value
    {0x01, 3, {0x00, 0xA7, 0x00, 0x3C}, 0xA3C, "101000111100"},
    {0x03, 0, {1, 0, 0, 0}, 1, "Nyitott kör - a feltételek még nem teljesültek."},
    {0x03, 0, {2, 4, 0, 0}, 2, "Zárt kör - lambda szonda szabályzás aktív."},
    {0x03, 1, {2, 4, 0, 0}, 4, "Nyitott kör - gyorsítás/lassítás miatt."},
    {0x03, 0, {0xE8, 0, 0, 0}, 8, "Nyitott kör - rendszer hiba miatt."},  // A and 0x1F
    {0x03, 1, {0, 16, 0, 0}, 16, "Zárt kör, de legalább egy lambda szonda hibás."},
    {0x03, 0, {3, 0, 0, 0}, 3, "-"},
    {0x03, 1, {0, 0, 0, 0}, 0, "-"},
    {0x04, 0, {255, 0, 0, 0}, 255 * 0.39215686274509803, "   100.0"},
    {0x04, 0, {0x80, 0, 0, 0}, 128 * 0.39215686274509803, "    50.2"},
    {0x11, 0, {51, 0, 0, 0}, 51 * 0.39215686274509803, "    20.0"},
    {0x05, 0, {0, 0, 0, 0}, -40.0, "     -40"},
    {0x05, 0, {255, 0, 0, 0}, 215.0, "     215"},
    {0x0F, 0, {0x7B, 0, 0, 0}, 83.0, "      83"},
    {0x06, 0, {0x80, 0x00, 0, 0}, 0.0, "     0.0"},
    {0x07, 1, {0x00, 0xFF, 0, 0}, 99.21875, "    99.2"},
    {0x08, 0, {0x00, 0x80, 0, 0}, -100.0, "  -100.0"},
    {0x09, 1, {0xFF, 0x81, 0, 0}, 0.78125, "     0.8"},
    {0x0A, 0, {255, 0, 0, 0}, 765.0, "     765"},
    {0x0B, 0, {0x65, 0, 0, 0}, 101.0, "     101"},
    {0x0D, 0, {0x3C, 0, 0, 0}, 60.0, "      60"},
    {0x0C, 0, {0x1A, 0xF8, 0, 0}, 1726.0, "    1726"},
    {0x0C, 0, {0x00, 0x01, 0, 0}, 0.25, "       0"},
    {0x0E, 0, {0x00, 0, 0, 0}, -64.0, "   -64.0"},
    {0x0E, 0, {0xFF, 0, 0, 0}, 63.5, "    63.5"},
    {0x10, 0, {0xFF, 0xFF, 0, 0}, 655.35, "  655.35"},
    {0x12, 0, {0x01, 0, 0, 0}, 1, "Katalizátor előtti"},
    {0x12, 0, {0xFA, 0, 0, 0}, 2, "Katalizátor utáni"},  // A and 7
    {0x12, 0, {0x04, 0, 0, 0}, 4, "Légköri / Ki"},
    {0x12, 0, {0x03, 0, 0, 0}, 3, "-"},
    {0x12, 0, {0x00, 0, 0, 0}, 0, "-"},
    {0x13, 0, {0x03, 0, 0, 0}, 3, "B1S1B1S2"},
    {0x13, 0, {0x00, 0, 0, 0}, 0, ""},
    {0x13, 0, {0xFF, 0, 0, 0}, 255, "B1S1B1S2B1S3B1S4B2S1B2S2B2S3B2S4"},
    {0x13, 0, {0x90, 0, 0, 0}, 0x90, "B2S1B2S4"},
    {0x14, 0, {0xFF, 0, 0, 0}, 1.275, "   1.275"},
    {0x1B, 0, {0x5A, 0, 0, 0}, 0.45, "   0.450"},
    {0x14, 1, {0x00, 0x80, 0, 0}, 0.0, "     0.0"},
    {0x1B, 1, {0x00, 0x00, 0, 0}, -100.0, "  -100.0"},
    {0x1C, 0, {1, 0, 0, 0}, 1, "OBD II (California ARB"},
    {0x1C, 0, {2, 0, 0, 0}, 2, "OBD (Federal EPA)"},
    {0x1C, 0, {3, 0, 0, 0}, 3, "OBD és OBD II"},
    {0x1C, 0, {4, 0, 0, 0}, 4, "OBD I"},
    {0x1C, 0, {5, 0, 0, 0}, 5, "Nem OBD"},
    {0x1C, 0, {6, 0, 0, 0}, 6, "EOBD"},
    {0x1C, 0, {7, 0, 0, 0}, 7, "EOBD és OBD II"},
    {0x1C, 0, {8, 0, 0, 0}, 8, "EOBD és OBD"},
    {0x1C, 0, {9, 0, 0, 0}, 9, "EOBD, OBD és OBD II"},
    {0x1C, 0, {12, 0, 0, 0}, 12, "???"},
    {0x1C, 0, {0, 0, 0, 0}, 0, "???"},
    {0x1D, 0, {0x03, 0, 0, 0}, 3, "B1S1B1S2"},
    {0x1D, 0, {0xFF, 0, 0, 0}, 255, "B1S1B1S2B2S1B2S2B3S1B3S2B4S1B4S2"},
    {0x1D, 0, {0x00, 0, 0, 0}, 0, ""},
    {0x1E, 0, {0x01, 0, 0, 0}, 1, "PTO aktív"},
    {0x1E, 0, {0xFE, 0, 0, 0}, 0, "PTO nem aktív"},
    {0x21, 0, {0xFF, 0xFF, 0, 0}, 65535, "   65535"},
    {0x21, 0, {0x01, 0x02, 0, 0}, 258, "     258"},
    {0x22, 0, {0xFF, 0xFF, 0, 0}, 65535 * 0.079, " 5177.27"},
    {0x22, 0, {0x00, 0x64, 0, 0}, 100 * 0.079, "    7.90"},
    {0x23, 0, {0xFF, 0xFF, 0, 0}, 655350, "  655350"},
    {0x24, 0, {0x80, 0x00, 0, 0}, 32768 * 0.0000305, "  0.9994"},
    {0x2B, 1, {0, 0, 0xFF, 0xFF}, 65535 * 0.000122, "  7.9953"},
    {0x34, 0, {0xFF, 0xFF, 0, 0}, 65535 * 0.0000305, "  1.9988"},
    {0x3B, 1, {0, 0, 0x80, 0x00}, 0.0, "   0.000"},
    {0x34, 1, {0, 0, 0x00, 0x00}, -128.0, "-128.000"},
    {0x36, 1, {0, 0, 0xFF, 0xFF}, 32767 * 0.00390625, " 127.996"},
    // Pairs without a rule.
    {0x02, 0, {1, 2, 3, 4}, 0, "-"},
    {0x0C, 1, {1, 2, 3, 4}, 0, "-"},
    {0x2C, 0, {1, 2, 3, 4}, 0, "-"},
    {0x3C, 1, {1, 2, 3, 4}, 0, "-"},
};

TEST(ObdValueDecoder, EveryRuleGivesItsValueAndExactText) {
    for (const DecodeCase& c : kCases) {
        // The bytes are cast to int because a uint8_t streams as a character; std::hex stays in
        // force for the index and A too.
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid) << " index " << int(c.index) << " A "
                                        << int(c.data[0]));
        const ObdDecodedValue decoded = obdvalue::decode(c.pid, c.index, c.data);
        EXPECT_DOUBLE_EQ(decoded.value, c.value);
        EXPECT_EQ(cp1250ToUtf8(decoded.textView()), c.text);
        // textLength leaves out the terminator, which must still follow the text.
        EXPECT_EQ(decoded.text[decoded.textLength], '\0');
    }
}

TEST(ObdValueDecoder, EveryCatalogueItemHasARule) {
    // A value of zero bytes decodes to something other than the bare "-" for
    // every item except the status values that zero does not name.
    for (const ObdCatalogueItem& item : obdcatalogue::items()) {
        // The bytes are 0x01 because a zero names no state for PIDs 0x03 and 0x12, which then give
        // "-" although they have a rule; 1 is a named state for both.
        const ObdDecodedValue decoded = obdvalue::decode(item.pid, item.valueIndex, {0x01, 0x01, 0x01, 0x01});
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(item.pid) << " index " << int(item.valueIndex));
        // "-" is also what a pair without a rule gives, so a catalogue item added without its
        // decoding fails here.
        EXPECT_NE(decoded.textView(), "-");
    }
}

TEST(ObdValueDecoder, OnlyMilAndPtoAreFixedRows) {
    for (const ObdCatalogueItem& item : obdcatalogue::items()) {
        // PID 0x01 needs the index as well, since its other values are ordinary rows. The
        // comparison works both ways: a flag missing here and a flag set on another item both
        // fail.
        const bool fixed = (item.pid == 0x01 && item.valueIndex == 1) || item.pid == 0x1E;
        EXPECT_EQ(obdvalue::decode(item.pid, item.valueIndex, {}).fixedRow, fixed) << int(item.pid);
    }
}

// y grows downwards, so the lower end of the range lies on bottom and the upper end on top. An
// on/off row ignores the range and sits 2 inside an edge.
struct PositionCase {
    std::uint8_t pid;
    std::uint8_t index;
    std::array<std::uint8_t, 4> data;
    int top;
    int bottom;
    int y;
};

// A scaled row is bottom - (value - lower) / (upper - lower) * height + 0.5, truncated. For 0 mA
// between 20 and 60 that is 60 - 20.0 + 0.5, a little under 40.5, so 40.
const PositionCase kPositions[] = {
    {0x05, 0, {0, 0, 0, 0}, 10, 110, 110},        // lower end on the bottom edge
    {0x05, 0, {255, 0, 0, 0}, 10, 110, 10},       // upper end on the top edge
    {0x34, 1, {0, 0, 0x80, 0x00}, 0, 100, 50},    // 0 mA in the middle of -128 .. 127.996
    {0x34, 1, {0, 0, 0x80, 0x00}, 20, 60, 40},
    {0x0C, 0, {0x1A, 0xF8, 0, 0}, 0, 1000, 827},  // 1000 - 172.6 + 0.5, truncated
    {0x0E, 0, {0x80, 0, 0, 0}, 0, 255, 127},      // 0 of -64 .. 63.5: 255 - 128 + 0.5, truncated
    {0x01, 1, {0x80, 0, 0, 0}, 10, 110, 12},      // MIL on: top + 2
    {0x01, 1, {0x00, 0, 0, 0}, 10, 110, 108},     // MIL off: bottom - 2
    {0x1E, 0, {0x01, 0, 0, 0}, 0, 40, 2},
    {0x1E, 0, {0x00, 0, 0, 0}, 0, 40, 38},
    {0x04, 0, {0, 0, 0, 0}, 5, 5, 5},             // a graph area without height
};

TEST(ObdValueDecoder, PositionsFollowTheRowsRange) {
    for (const PositionCase& c : kPositions) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(c.pid) << " A " << int(c.data[0]));
        ObdPanelDefinition definition;
        // Without the assigned range there is nothing to scale by, so a failure here ends the
        // test.
        ASSERT_TRUE(obdcatalogue::assign(definition, c.pid, c.index));
        const Rect inner{0, c.top, 50, c.bottom};
        EXPECT_EQ(obdvalue::decodeForRow(definition, c.data, inner).y, c.y);
        EXPECT_EQ(obdvalue::rowPositionY(definition, c.data, inner), c.y);
    }
}

// The step graph's decoding (without texts) puts every item where the full decoding does.
TEST(ObdValueDecoder, TheValueAloneMatchesTheFullDecoding) {
    // The patterns reach both ends of the byte range and both sides of the 0x80 midpoint, where
    // offset values such as the one of PID 0x06 pass through zero. They also put the MIL bit and
    // the PTO bit in both states.
    const std::array<std::uint8_t, 4> answers[] = {{0, 0, 0, 0}, {0x0D, 0x48, 0x12, 0x34}, {0xFF, 0xFF, 0xFF, 0xFF},
                                                   {0x80, 0x01, 0x7F, 0x80}};
    const Rect inner{0, 10, 50, 110};
    for (const ObdCatalogueItem& item : obdcatalogue::items()) {
        ObdPanelDefinition definition;
        ASSERT_TRUE(obdcatalogue::assign(definition, item.pid, item.valueIndex));
        for (const auto& data : answers) {
            EXPECT_EQ(obdvalue::rowPositionY(definition, data, inner), obdvalue::decodeForRow(definition, data, inner).y)
                << int(item.pid);
        }
    }
}

TEST(ObdValueDecoder, ARangeThatCannotScaleStaysDefined) {
    ObdPanelDefinition definition;
    ASSERT_TRUE(obdcatalogue::assign(definition, 0x0C, 0));
    const Rect inner{0, 10, 50, 90};
    // Equal ends make a width of zero, which cannot be divided by; the row then rests on the
    // bottom edge, 90.
    definition.upperEnd = definition.lowerEnd = 3.0;
    EXPECT_EQ(obdvalue::decodeForRow(definition, {0xFF, 0xFF, 0, 0}, inner).y, 90);
    definition.lowerEnd = 0.0;
    // FF FF is 16383.75, which over this range and a height of 80 comes to about 1.3e306: still a
    // finite double, but far outside int, where the conversion would be undefined. The clamp has
    // to come before it.
    definition.upperEnd = 1e-300;  // a tiny range from a damaged file: far off, clamped
    EXPECT_EQ(obdvalue::decodeForRow(definition, {0xFF, 0xFF, 0, 0}, inner).y, -1000000000);
}

}  // namespace
}  // namespace kvx
