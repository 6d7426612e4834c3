#pragma once

#include <cstddef>
#include <string_view>

#include "measure/Quantity.h"

namespace kvx::measure {

// A measured value with its unit as the panel and the tool show it (UTF-8):
// four significant digits with the SI prefix that keeps the number between 1
// and 1000 ("12.50 ms", "3.300 V", "1.000 kHz", "50.00 %", edges as a count).
// A level of a channel whose probe measures another quantity carries that
// unit, without a prefix ("12.40 A", "4.250 bar": types/Probe's
// formatQuantity). The one place a measurement becomes text.
std::string_view formatValue(char* buffer, std::size_t size, Quantity quantity, double value,
                             std::string_view channelUnit = "V");
std::string_view formatValue(char* buffer, std::size_t size, Unit unit, double value);

// What the panel shows for a quantity that has no value.
inline constexpr std::string_view kNoValueText = "–";

}  // namespace kvx::measure
