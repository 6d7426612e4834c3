#pragma once

#include <cstddef>
#include <string_view>

#include "types/ChannelView.h"

namespace kvx::channeltext {

// The texts that show a channel's numbers, each in the channel's quantity (its
// probe, probeOf) and unit. With "Nincs" and "x10" they are the volts texts the
// graph always wrote. Each writes into `buffer` (UTF-8) and returns the text.

// The scale box: the size of a division, without unit ("0.2", " 2" with x10, "20" A).
std::string_view scaleLabel(char* buffer, std::size_t size, const ChannelView& channel);
// Its tool tip: "0.2 V/div", "20 V/div", "20 A/div", "1.25 bar/div".
std::string_view scaleTip(char* buffer, std::size_t size, const ChannelView& channel);
// Beside a dragged zero line: the channel's offset, the span from its 0 V to the
// plot's middle ("   1.00 V").
std::string_view zeroLineLabel(char* buffer, std::size_t size, const ChannelView& channel);
// Beside a dragged trigger level: the quantity at the level's input volts.
std::string_view levelLabel(char* buffer, std::size_t size, const ChannelView& channel, double levelVolts);
// A cursor readout line: "Va = %7.2f" and the unit ("Va =    1.50V").
std::string_view readout(char* buffer, std::size_t size, std::string_view name, double value,
                         const ChannelView& channel);

}  // namespace kvx::channeltext
