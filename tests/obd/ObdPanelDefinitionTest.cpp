/*
 * Checks the fixed binary image of a panel definition and the fixed-width CP1250 texts inside it.
 * Definitions are filled through setObdText, stored with writeTo and loaded with readFrom, and
 * bytes are compared at their offsets. A well-formed image has to survive loading and storing
 * unchanged, while non-finite ends and unterminated texts are replaced or cut on loading.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "types/ObdPanelDefinition.h"
#include "platform/LittleEndian.h"

namespace kvx {
namespace {

TEST(ObdPanelDefinition, ResetsToTheEmptyRow) {
    ObdPanelDefinition d;
    d.pid = 0x0C;
    setObdText(d.unit, "1/min");
    d.reset();
    EXPECT_EQ(d.pid, 0);
    EXPECT_EQ(d.valueIndex, 0);
    EXPECT_EQ(obdText(d.shortName), "OBD");
    EXPECT_EQ(obdText(d.description), "OBD");
    EXPECT_EQ(d.upperEnd, 10000.0);
    EXPECT_EQ(d.lowerEnd, 0.0);
    EXPECT_EQ(obdText(d.unit), "");
}

TEST(ObdPanelDefinition, ImageHasEveryFieldAtItsOffset) {
    ObdPanelDefinition d;
    d.pid = 0x05;
    d.valueIndex = 2;
    setObdText(d.shortName, "Tv\xedz");  // CP1250 bytes stay as they are
    setObdText(d.description, "H\xfbt\xf5v\xedz h\xf5m\xe9rs\xe9klet.");
    d.upperEnd = 215.0;
    d.lowerEnd = -40.0;
    // The literal is split because a hex escape takes every hex digit that follows: in one piece
    // the C would become part of the escape.
    setObdText(d.unit, "\xb0" "C");
    std::array<std::uint8_t, ObdPanelDefinition::kBytes> image{};
    d.writeTo(image.data());
    EXPECT_EQ(image[0], 0x05);
    EXPECT_EQ(image[1], 2);
    EXPECT_EQ(std::memcmp(image.data() + 2, "Tv\xedz\0", 5), 0);
    EXPECT_EQ(image[23], 'H');
    EXPECT_EQ(le::getF64(image.data() + 84), 215.0);
    EXPECT_EQ(le::getF64(image.data() + 92), -40.0);
    EXPECT_EQ(image[100], 0xb0);
    EXPECT_EQ(image[101], 'C');
    EXPECT_EQ(image[110], 0);
}

TEST(ObdPanelDefinition, ImageReadAndWrittenAgainIsByteIdentical) {
    // Bytes after a text's NUL carry no meaning but are kept.
    std::array<std::uint8_t, ObdPanelDefinition::kBytes> image;
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    image[5] = 0;    // short name "..." NUL, then leftovers
    image[30] = 0;   // description
    image[103] = 0;  // unit
    // These are the last bytes of the three text fields (2 to 22, 23 to 83, 100 to 110). Loading
    // cuts an unterminated text, so another value here would not come back.
    image[22] = image[83] = image[110] = 0;  // every field ends in a NUL
    // Finite ends replace the pattern, since a non-finite one would be loaded as its default and
    // spoil the comparison.
    le::putF64(image.data() + 84, 63.5);
    le::putF64(image.data() + 92, -64.0);
    ObdPanelDefinition d;
    d.readFrom(image.data());
    EXPECT_EQ(d.pid, image[0]);
    EXPECT_EQ(obdText(d.shortName).size(), 3u);
    std::array<std::uint8_t, ObdPanelDefinition::kBytes> again{};
    d.writeTo(again.data());
    EXPECT_EQ(again, image);
}

TEST(ObdPanelDefinition, UnsafeFileBytesAreMadeSafe) {
    std::array<std::uint8_t, ObdPanelDefinition::kBytes> image;
    image.fill('A');
    le::putF64(image.data() + 84, std::nan(""));
    le::putF64(image.data() + 92, -HUGE_VAL);
    ObdPanelDefinition d;
    d.readFrom(image.data());
    // The field is 21 bytes wide, so 20 letters remain before the forced NUL.
    EXPECT_EQ(obdText(d.shortName), std::string(20, 'A'));
    EXPECT_EQ(obdText(d.description).size(), 60u);
    EXPECT_EQ(obdText(d.unit).size(), 10u);
    EXPECT_EQ(d.upperEnd, 10000.0);
    EXPECT_EQ(d.lowerEnd, 0.0);
}

TEST(ObdPanelDefinition, TextsAreCutToTheirFieldsAndAlwaysTerminated) {
    ObdPanelDefinition d;
    setObdText(d.unit, "a very long unit text");
    EXPECT_EQ(obdText(d.unit), "a very lon");
    EXPECT_EQ(d.unit[10], '\0');
    // A field without a NUL (from a file) reads as its whole width.
    d.shortName.fill('x');
    EXPECT_EQ(obdText(d.shortName).size(), ObdPanelDefinition::kShortNameBytes);
}

}  // namespace
}  // namespace kvx
