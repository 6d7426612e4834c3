#pragma once

#include "types/ChannelView.h"
#include "types/MathChannel.h"
#include "types/Rect.h"

namespace kvx {

// The math channel's quantity per division that shows its sources' signals at
// their own scales: A's for A+B, A−B, −A and |A|, the product of the two for
// A×B, A's over B's for A÷B (each a channel's volts per division through its
// probe). 1 where the sources have no scale yet.
double mathScaleFromSources(MathOperation operation, const ChannelView& a, const ChannelView& b);

// The definition offered the first time the math channel is opened: off,
// channels 1 and 2 as its sources (channel 1 twice in the one-channel mode),
// its default colour, the scale from the sources and the zero line on the
// plot's centre.
MathChannel firstMathChannel(const ChannelViews& channels, int channelCount, const Rect& plot);

}  // namespace kvx
