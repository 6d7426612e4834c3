#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/CGraphLayout.h"
#include "graph/GraphColours.h"
#include "graph/MathChannelDefaults.h"
#include "graph/MathChannelSetting.h"
#include "graph/Scales.h"
#include "platform/MemorySettingsStore.h"

namespace kvx {
namespace {

MathChannel powerChannel() {
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Product;
    math.sourceA = 6;
    math.sourceB = 7;
    math.setName("Teljesítm");  // "í" takes two bytes: exactly the room
    math.colour = rgbColour(12, 34, 56);
    math.unitsPerDiv = 0.1 + 0.2;  // not a short decimal
    math.zeroDivisions = -1.0 / 3.0;  // not a short decimal either
    math.setOwnUnit("k°C");
    return math;
}

TEST(MathChannelSettingTest, DefinitionComesBackFromTheSettingsAsItWasKept) {
    MemorySettingsStore settings;
    EXPECT_FALSE(readMathChannel(settings)) << "nothing kept yet";
    for (const MathChannel& math : {MathChannel{}, powerChannel()}) {
        ASSERT_TRUE(rememberMathChannel(settings, math));
        const auto read = readMathChannel(settings);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, math);
    }
    // Separators typed into the texts cannot break the line.
    MathChannel tabs = powerChannel();
    tabs.setName("a\tb\nc");
    ASSERT_TRUE(rememberMathChannel(settings, tabs));
    ASSERT_TRUE(readMathChannel(settings));
    EXPECT_EQ(std::string(readMathChannel(settings)->nameText()), "a b c");
    settings.setWriteFails(true);
    EXPECT_FALSE(rememberMathChannel(settings, tabs));
}

TEST(MathChannelSettingTest, AValueThatDoesNotReadGivesNothing) {
    const std::string good = mathChannelText(powerChannel());
    ASSERT_TRUE(parseMathChannel(good));
    const char* const bad[] = {
        "",
        "3\t1\t2\t6\t7\t3613196\t0.3\t-1.5\tP\tW",        // a later format
        "2\t1\t2\t6\t7\t3613196\t0.3\tnan\tP\tW",         // the zero line's divisions a number
        "2\t1\t2\t6\t7\t3613196\t0.3\t-inf\tP\tW",
        "2\t1\t2\t6\t7\t3613196\t0.3\t-1,5\tP\tW",
        "2\t1\t2\t6\t7\t3613196\t0.3\t1.5div\tP\tW",
        "2\t1\t2\t6\t7\t3613196\t0\t1.5\tP\tW",           // no scale
        "1\t1\t2\t6\t7\t3613196\t0.3\t-37\tP",            // a field short
        "1\t1\t2\t6\t7\t3613196\t0.3\t-37\tP\tW\textra",  // a field more
        "1\t2\t2\t6\t7\t3613196\t0.3\t-37\tP\tW",         // on is 0 or 1
        "1\t1\t6\t6\t7\t3613196\t0.3\t-37\tP\tW",         // no seventh operation
        "1\t1\t2\t8\t7\t3613196\t0.3\t-37\tP\tW",         // no ninth channel
        "1\t1\t2\t6\t-1\t3613196\t0.3\t-37\tP\tW",
        "1\t1\t2\t6\t7\t16777216\t0.3\t-37\tP\tW",        // a colour past 24 bits
        "1\t1\t2\t6\t7\t3613196\t0\t-37\tP\tW",           // no scale
        "1\t1\t2\t6\t7\t3613196\t-2\t-37\tP\tW",
        "1\t1\t2\t6\t7\t3613196\tnan\t-37\tP\tW",
        "1\t1\t2\t6\t7\t3613196\tinf\t-37\tP\tW",
        "1\t1\t2\t6\t7\t3613196\t0,3\t-37\tP\tW",         // a decimal comma
        "1\t1\t2\t6\t7\t3613196\t0.3\t99999999999\tP\tW",  // past a client y
        "1\t1\t2\t6\t7\t3613196\t0.3\t12px\tP\tW",
        "1\t1\t2\t6\t7\t3613196\t0.3\t-37.5\tP\tW",       // a client y is whole
        "1 1 2 6 7 3613196 0.3 -37 P W",
    };
    for (const char* text : bad) EXPECT_FALSE(parseMathChannel(text)) << text;

    // In the settings: a damaged value, or one of another type, is ignored.
    MemorySettingsStore settings;
    settings.setString("MathChannel", good.substr(0, good.size() / 2));
    EXPECT_FALSE(readMathChannel(settings));
    settings.setOther("MathChannel");
    EXPECT_FALSE(readMathChannel(settings));
    settings.setOpenFails(true);
    EXPECT_FALSE(readMathChannel(settings));
}

// The first lines held the zero line as a client y of the window that wrote
// them: it comes back as the divisions it stood at on the plot the window
// starts with, and the line is written again in divisions.
TEST(MathChannelSettingTest, LineWithTheZeroLineAsAClientYReadsAsDivisionsOnTheStartingPlot) {
    EXPECT_EQ(mathChannelText(powerChannel()).substr(0, 2), "2\t");
    const Rect plot = CGraphLayout{}.plot();
    const struct {
        double divisions;
    } cases[] = {{0.0}, {1.5}, {-3.0}, {4.0}};
    for (const auto& c : cases) {
        const int y = scales::zeroLineY(c.divisions, 1.0, plot);
        const auto read = parseMathChannel("1\t1\t2\t6\t7\t3613196\t0.3\t" + std::to_string(y) + "\tP\tW");
        ASSERT_TRUE(read) << y;
        EXPECT_NEAR(read->zeroDivisions, c.divisions, 8.0 / plot.height()) << "within a pixel, at y " << y;
        EXPECT_EQ(read->unitsPerDiv, 0.3);
        EXPECT_EQ(std::string(read->nameText()), "P");
        EXPECT_EQ(parseMathChannel(mathChannelText(*read)), read) << "kept again in divisions";
    }
}

// Each channel's volts per division through its probe: 2 V/div and a 10 mV/A
// clamp at 0.5 V/div (50 A/div).
TEST(MathChannelSettingTest, FirstDefinitionTakesItsScaleFromTheSourcesAndItsZeroLineAtThePlotsCentre) {
    ChannelViews channels{};
    channels[0].voltsPerDiv = 2.0;
    channels[1].voltsPerDiv = 0.5;
    channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    const struct {
        MathOperation operation;
        double scale;
    } cases[] = {{MathOperation::Sum, 2.0},     {MathOperation::Difference, 2.0}, {MathOperation::Product, 100.0},
                 {MathOperation::Quotient, 0.04}, {MathOperation::Negate, 2.0},     {MathOperation::Absolute, 2.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(mathScaleFromSources(c.operation, channels[0], channels[1]), c.scale)
            << mathOperationText(c.operation);
    // Channels without a scale yet (before the default view): a scale that still draws.
    EXPECT_EQ(mathScaleFromSources(MathOperation::Quotient, channels[0], ChannelView{}), 1.0);

    const MathChannel first = firstMathChannel(channels, 8, Rect{40, 20, 840, 620});
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(first.sourceA, 0);
    EXPECT_EQ(first.sourceB, 1);
    EXPECT_EQ(first.zeroDivisions, 0.0);
    EXPECT_EQ(first.zeroY, 320);
    EXPECT_EQ(first.unitsPerDiv, 2.0);
    EXPECT_EQ(first.colour, MathChannel{}.colour);
    EXPECT_EQ(firstMathChannel(channels, 1, Rect{40, 20, 840, 620}).sourceB, 0) << "a source the mode has";
}

// The default colour stands apart from every channel's and from the cursors'.
TEST(MathChannelSettingTest, DefaultColourIsNoneOfTheChannelsOrCursors) {
    auto distance = [](std::uint32_t a, std::uint32_t b) {
        int sum = 0;
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            sum += d * d;
        }
        return sum;
    };
    std::vector<std::uint32_t> taken(kDefaultChannelColours.begin(), kDefaultChannelColours.end());
    taken.push_back(graphcolour::kCursorA);
    taken.push_back(graphcolour::kCursorB);
    for (std::uint32_t colour : taken) EXPECT_GT(distance(MathChannel{}.colour, colour), 100 * 100) << std::hex << colour;
}

}  // namespace
}  // namespace kvx
