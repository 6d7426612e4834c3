#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "types/MathChannel.h"

namespace kvx {

class SettingsStore;

// The math channel's definition kept in the settings ("MathChannel") so that
// the next window computes and shows it again. One line of tab-separated
// fields, a format number first: "2", on (0/1), operation, source A, source B
// (0-based), colour, quantity per division, zero line's divisions above the
// plot's centre, name, own unit. A "1" line (the zero line as a client y)
// still reads: the y is taken on the plot the window starts with. A value
// that reads as neither (a later program's, a damaged file) gives nothing,
// and the window keeps its defaults.
std::string mathChannelText(const MathChannel& math);
std::optional<MathChannel> parseMathChannel(std::string_view text);

std::optional<MathChannel> readMathChannel(SettingsStore& settings);
// False when the settings could not be written.
bool rememberMathChannel(SettingsStore& settings, const MathChannel& math);

}  // namespace kvx
