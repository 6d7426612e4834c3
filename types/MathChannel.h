#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"
#include "types/ChannelView.h"
#include "types/MathOperation.h"
#include "types/Probe.h"

namespace kvx {

// Where a choice of channel (a measurement row, the cursors' readout channel)
// names the math channel: after the eight inputs.
inline constexpr std::uint8_t kMathChannelIndex = logger::kMaxChannels;

// The math channel as the user defines it: the operation and its sources,
// its own name and colour, and its scale and zero line kept like a channel's
// (quantity per division; the zero line in divisions above the plot's centre,
// so it keeps its place on a plot of any size). Its unit is the one the
// sources' probes give (mathChannelUnit) unless the user typed their own.
struct MathChannel {
    bool enabled = false;
    MathOperation operation = MathOperation::Sum;
    std::uint8_t sourceA = 0;  // 0-based channels
    std::uint8_t sourceB = 1;
    std::array<char, kChannelShortNameBytes> name{'M', 'a', 't', 'h'};
    // Lavender: apart from the eight channel colours and the cursors' white and yellow.
    std::uint32_t colour = rgbColour(180, 120, 255);
    double unitsPerDiv = 1.0;
    // What is kept: the zero line's place, divisions above the centre (below: negative).
    double zeroDivisions = 0.0;
    // The zero line's client y on the plot as it is now, derived from
    // zeroDivisions wherever the channels' zero lines are (view::placeMathZeroLine);
    // the drawing, the cursors and the fill read it. Never stored.
    std::int32_t zeroY = 0;
    // The user's unit (NUL-terminated, up to 8 bytes of UTF-8); empty: the sources'.
    std::array<char, kProbeUnitBytes + 1> unit{};

    std::string_view nameText() const;
    // Cut to 10 bytes without splitting a UTF-8 character; NUL-padded.
    void setName(std::string_view text);
    std::string_view ownUnitText() const;
    // Cut to 8 bytes without splitting a UTF-8 character; NUL-padded; empty: the sources' unit.
    void setOwnUnit(std::string_view text);

    friend bool operator==(const MathChannel&, const MathChannel&) = default;
};

// The same definition: everything but the derived client y, which only says
// where the plot is now.
bool sameDefinition(const MathChannel& a, const MathChannel& b);

// The unit of the math channel's values: the user's own, else the one from
// its sources' probes ("W" for volts times a current clamp's amperes); at
// most 8 bytes, in `buffer`.
std::string_view mathChannelUnit(const MathChannel& math,
                                 const std::array<ChannelView, logger::kMaxChannels>& channels,
                                 std::array<char, kProbeUnitBytes + 1>& buffer);

// A source's channel record; a stored index past the channels reads channel 1.
const ChannelView& mathSource(const std::array<ChannelView, logger::kMaxChannels>& channels, std::uint8_t index);

}  // namespace kvx
