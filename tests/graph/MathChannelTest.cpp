/*
 * Checks how a math channel's definition becomes a fill request, where its unit comes from and how
 * its typed texts are cut to their room. Each test hands a definition it builds itself, with
 * channels that carry volts on the first and a current clamp on the second, to mathFillOf or
 * mathChannelUnit.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "graph/MathChannelFill.h"
#include "types/MathChannel.h"

namespace kvx {
namespace {

// Volts on channel 1 (with or without x10), a 10 mV/A clamp on channel 2.
std::array<ChannelView, logger::kMaxChannels> voltsAndAmperes(bool x10) {
    std::array<ChannelView, logger::kMaxChannels> channels{};
    channels[0].x10 = x10 ? 1 : 0;
    channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    return channels;
}

TEST(MathChannelTest, FillRequestTakesTheSourcesProbesAndTheImageRowsScale) {
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Product;
    math.unitsPerDiv = 50.0;  // watts
    math.zeroY = 300;
    for (bool x10 : {false, true}) {
        SCOPED_TRACE(x10);
        const MathFill fill = mathFillOf(math, voltsAndAmperes(x10), 2.0, 960.0);
        EXPECT_TRUE(fill.enabled);
        EXPECT_EQ(fill.operation, MathOperation::Product);
        EXPECT_EQ(fill.gainA, x10 ? 10.0 : 1.0);
        // A clamp giving 10 mV for each ampere turns 1 V into 100 A, so the gain is 1 / 0.01.
        EXPECT_EQ(fill.gainB, 100.0);
        EXPECT_EQ(fill.offsetB, 0.0);
        // The zero line follows the row scale given to mathFillOf: 300 * 2.0 = 600.
        EXPECT_EQ(fill.zeroY, 600);
        EXPECT_DOUBLE_EQ(fill.unitsPerPixel, 50.0 * 8 / 960.0);
    }
}

TEST(MathChannelTest, UnitComesFromTheSourcesProbes) {
    const auto channels = voltsAndAmperes(false);
    std::array<char, kProbeUnitBytes + 1> buffer{};
    MathChannel math;
    math.operation = MathOperation::Product;
    EXPECT_EQ(std::string(mathChannelUnit(math, channels, buffer)), "W");
    math.operation = MathOperation::Quotient;
    EXPECT_EQ(std::string(mathChannelUnit(math, channels, buffer)), "Ω");
    math.operation = MathOperation::Absolute;
    // Sources count from 0, so this is the clamp's channel, and Absolute takes over the unit of
    // source A.
    math.sourceA = 1;
    EXPECT_EQ(std::string(mathChannelUnit(math, channels, buffer)), "A");
}

TEST(MathChannelTest, OwnUnitAndNameAreCutWithoutSplittingACharacter) {
    const auto channels = voltsAndAmperes(false);
    std::array<char, kProbeUnitBytes + 1> buffer{};
    MathChannel math;
    math.operation = MathOperation::Product;
    math.setOwnUnit("kW");
    EXPECT_EQ(std::string(mathChannelUnit(math, channels, buffer)), "kW");
    math.setOwnUnit("1234567°C");  // "°" takes two bytes and would straddle the 8th
    EXPECT_EQ(std::string(math.ownUnitText()), "1234567");
    // An empty own unit gives way to the one derived from the sources, here V times A.
    math.setOwnUnit("");
    EXPECT_EQ(std::string(mathChannelUnit(math, channels, buffer)), "W");
    math.setName("Nyomásarány");  // the second "á" takes bytes 10 and 11
    EXPECT_EQ(std::string(math.nameText()), "Nyomásar");
}

}  // namespace
}  // namespace kvx
