#pragma once

#include <cstddef>
#include <string_view>

#include "types/MathChannel.h"
#include "types/Rect.h"

namespace kvx::mathtext {

// The texts that show the math channel's numbers, as a channel's are written
// (ChannelTexts.h), in the math channel's unit (mathChannelUnit). Each writes
// into `buffer` (UTF-8) and returns the text.

// The scale box: the size of a division, without unit ("2", "0.5", "500").
std::string_view scaleLabel(char* buffer, std::size_t size, const MathChannel& math);
// With its unit, in the label box and the scale box's tool tip: "2 W/div".
std::string_view scaleTip(char* buffer, std::size_t size, const MathChannel& math, std::string_view unit);
// Beside its dragged zero line: the span from its zero to the plot's middle ("   4.00 W").
std::string_view zeroLineLabel(char* buffer, std::size_t size, const MathChannel& math, std::string_view unit,
                               const Rect& plot);
// A cursor readout line: "Va = %7.2f" and the unit ("Va =   12.00W").
std::string_view readout(char* buffer, std::size_t size, std::string_view name, double value, std::string_view unit);

}  // namespace kvx::mathtext
