#pragma once

#include <array>

#include "acquisition/FillRequest.h"
#include "types/ChannelView.h"
#include "types/MathChannel.h"

namespace kvx {

// What the fill is asked for: the definition with the sources' probes (their
// gain and offset turn input volts into the quantities), and its scale in the
// rows of the image the traces are drawn into, as GraphModel gives a
// channel's (eight divisions over `plotRows`, the zero line at `ratio` x its
// client y). A source the channels do not have stays to the fill, which then
// writes no math trace.
MathFill mathFillOf(const MathChannel& math, const std::array<ChannelView, logger::kMaxChannels>& channels,
                    double ratio, double plotRows);

}  // namespace kvx
