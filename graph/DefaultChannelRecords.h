#pragma once

#include <cstdint>

#include "types/ChannelView.h"

namespace kvx {

// The channel records of a recording made without a window (the command-line
// tool's): the Default View of a window at its creation size, with the
// logger's ranges from its divider word, byte for byte what the program
// stores when it records right after it starts. Zero lines and offsets are
// pixel positions of that window's plot, so the graph computes them.
ChannelViews defaultChannelRecords(std::uint16_t dividerWord);

}  // namespace kvx
