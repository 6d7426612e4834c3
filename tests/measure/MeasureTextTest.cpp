/*
 * Checks the last steps from a measured number to its text: formatting to four digits with an SI
 * prefix, and converting volts into the quantity a probe stands for. The second test converts a
 * hand-built measurement of one channel, then formats values with a unit text given by the caller.
 * Each test builds its own data, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "measure/ChannelUnits.h"
#include "measure/MeasureText.h"

namespace kvx::measure {
namespace {

TEST(MeasureText, FourDigitsWithTheSiPrefixThatKeepsTheNumberBelowAThousand) {
    struct Row {
        Unit unit;
        double value;
        const char* text;
    };
    // 0.99996 V ties the prefix to the rounding: to four digits it would be 1000 mV, so the prefix
    // has to suit the rounded number. A count has neither decimals nor a prefix.
    const Row rows[] = {
        {Unit::volt, 3.3, "3.300 V"},
        {Unit::volt, -0.0125, "-12.50 mV"},
        {Unit::volt, 0.99996, "1.000 V"},
        {Unit::volt, 0.0, "0.000 V"},
        {Unit::volt, 123.456, "123.5 V"},
        {Unit::hertz, 1000.0, "1.000 kHz"},
        {Unit::hertz, 0.5, "500.0 mHz"},
        {Unit::second, 16e-6, "16.00 µs"},
        {Unit::second, 0.0125, "12.50 ms"},
        {Unit::percent, 33.333, "33.33 %"},
        {Unit::count, 42.0, "42"},
    };
    for (const Row& row : rows) {
        char buffer[32];
        EXPECT_EQ(std::string(formatValue(buffer, sizeof buffer, row.unit, row.value)), row.text);
    }
}

}  // namespace
}  // namespace kvx::measure

namespace kvx::measure {
namespace {

TEST(ChannelUnits, AProbeTurnsTheLevelsIntoItsQuantityAndLeavesTheTimingAlone) {
    // Volts measured: 0.1 .. 0.5 V, mean 0.2 V, AC RMS 0.15 V; 50 Hz, 30 % duty.
    ChannelMeasurement volts;
    for (Quantity q : kAllQuantities) volts[q] = Value{0.0, Reason::none};
    volts[Quantity::minimum].value = 0.1;
    volts[Quantity::maximum].value = 0.5;
    volts[Quantity::peakToPeak].value = 0.4;
    volts[Quantity::mean].value = 0.2;
    volts[Quantity::acRms].value = 0.15;
    volts[Quantity::rms].value = 0.25;
    volts[Quantity::frequency].value = 50.0;
    volts[Quantity::dutyPositive].value = 30.0;
    volts[Quantity::frequency].reason = Reason::none;
    // A quantity without a value has to keep its reason through the conversion.
    volts[Quantity::riseTime] = Value{0.0, Reason::noEdge};

    const Probe amps = customProbe(100.0, -5.0, "A");  // 100 A per volt, -5 A at 0 V
    // Levels take gain and offset: 0.1 V * 100 - 5 = 5 A.
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::minimum, volts, amps).value, 5.0);
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::maximum, volts, amps).value, 45.0);
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::mean, volts, amps).value, 15.0);
    // The offset cancels in a difference: 0.4 V * 100 = 40 A, the same as 45 - 5.
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::peakToPeak, volts, amps).value, 40.0);
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::acRms, volts, amps).value, 15.0);
    // With an offset the RMS cannot be scaled directly: 0.25 * 100 - 5 gives 20, while the
    // converted mean and AC RMS give about 21.21 A.
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::rms, volts, amps).value, std::sqrt(15.0 * 15.0 + 15.0 * 15.0));
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::frequency, volts, amps).value, 50.0);
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::dutyPositive, volts, amps).value, 30.0);
    EXPECT_EQ(inChannelUnits(Quantity::riseTime, volts, amps).reason, Reason::noEdge);
    // The x10 probe's numbers are the volts already (the samples carry it).
    EXPECT_DOUBLE_EQ(inChannelUnits(Quantity::mean, volts, probePreset(ProbeKind::X10)).value, 0.2);

    char buffer[32];
    EXPECT_EQ(std::string(formatValue(buffer, sizeof buffer, Quantity::mean, 15.0, "A")), "15.00 A");
    EXPECT_EQ(std::string(formatValue(buffer, sizeof buffer, Quantity::mean, 0.25, "V")), "250.0 mV");
    // A time keeps seconds, whatever unit text is passed.
    EXPECT_EQ(std::string(formatValue(buffer, sizeof buffer, Quantity::period, 0.02, "A")), "20.00 ms");
}

}  // namespace
}  // namespace kvx::measure
