#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "acquisition/FillRequest.h"
#include "types/ChannelView.h"
#include "types/MathOperation.h"
#include "types/Probe.h"

namespace kvx {

// The math channel as the user defines it: the operation and its sources,
// its own name and colour, and its scale and zero line kept like a channel's
// (quantity per division, the zero line's client y).
struct MathChannel {
    bool enabled = false;
    MathOperation operation = MathOperation::Sum;
    std::uint8_t sourceA = 0;
    std::uint8_t sourceB = 1;
    std::array<char, kChannelShortNameBytes> name{'M', 'a', 't', 'h'};
    std::uint32_t colour = 0x00FFFFFF;
    double unitsPerDiv = 1.0;
    std::int32_t zeroY = 0;

    friend bool operator==(const MathChannel&, const MathChannel&) = default;
};

// What the fill is asked for: the definition with the sources' probes (their
// gain and offset turn input volts into the quantities), and its scale in the
// rows of the image the traces are drawn into, as GraphModel gives a
// channel's (eight divisions over `plotRows`, the zero line at `ratio` x its
// client y). A source the channels do not have stays to the fill, which then
// writes no math trace.
MathFill mathFillOf(const MathChannel& math, const std::array<ChannelView, logger::kMaxChannels>& channels,
                    double ratio, double plotRows);

// The unit of the math channel's values from its sources' probes ("W" for
// volts times a current clamp's amperes); at most 8 bytes, in `buffer`.
std::string_view mathChannelUnit(const MathChannel& math,
                                 const std::array<ChannelView, logger::kMaxChannels>& channels,
                                 std::array<char, kProbeUnitBytes + 1>& buffer);

}  // namespace kvx
