#include <gtest/gtest.h>

#include <string>

#include "measure/MeasureText.h"

namespace kvx::measure {
namespace {

TEST(MeasureText, FourDigitsWithTheSiPrefixThatKeepsTheNumberBelowAThousand) {
    struct Row {
        Unit unit;
        double value;
        const char* text;
    };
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
