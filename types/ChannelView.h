#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/LoggerContract.h"
#include "types/Probe.h"

namespace kvx {

// Colours are red + 256 x green + 65536 x blue.
constexpr std::uint32_t rgbColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
           (static_cast<std::uint32_t>(blue) << 16);
}

// Channel 1 to 8; the OBD rows take the same colours in the same order.
inline constexpr std::array<std::uint32_t, logger::kMaxChannels> kDefaultChannelColours = {
    rgbColour(255, 0, 0),   rgbColour(255, 127, 0), rgbColour(255, 255, 0), rgbColour(127, 255, 0),
    rgbColour(0, 255, 0),   rgbColour(255, 0, 255), rgbColour(0, 255, 255), rgbColour(0, 127, 255)};

// Byte image of one record (packed, little-endian) and of the eight records
// that recording files carry.
inline constexpr std::size_t kChannelViewBytes = 89;
inline constexpr std::size_t kChannelViewBlockBytes = kChannelViewBytes * logger::kMaxChannels;  // 712
inline constexpr std::size_t kChannelCommentBytes = 41;    // at most 40 characters and a NUL
inline constexpr std::size_t kChannelShortNameBytes = 11;  // at most 10 characters and a NUL
static_assert(kChannelViewBlockBytes == 712);

// The display record of one channel. Offsets in its 89-byte image:
//    0  comment, 41 bytes, NUL-terminated (code page 1250)
//   41  short name, 11 bytes, NUL-terminated; shown in the label box
//   52  u32 colour
//   56  u8  visible: 1 = trace drawn
//   57  i32 x10 probe flag: non-zero = on
//   61  i32 zero-line y: client y of 0 V of this channel
//   65  f64 offset: volts from 0 V to the plot's vertical centre (positive = zero line above it)
//   73  f64 spare value, kept and stored, not used
//   81  f64 volts per division: 0.2, 0.5, 2.0 or 5.0
// The start state is all zero; the default view fills it in.
// The probe is not part of the image: x10 is its flag there, any other probe
// travels in the recording's trailer. probeOf() is the probe the numbers use.
struct ChannelView {
    std::array<char, kChannelCommentBytes> comment{};
    std::array<char, kChannelShortNameBytes> shortName{};
    std::uint32_t colour = 0;
    std::uint8_t visible = 0;
    std::int32_t x10 = 0;
    std::int32_t zeroY = 0;
    double offset = 0.0;
    double spare = 0.0;
    double voltsPerDiv = 0.0;
    Probe probe;  // not in the image

    bool isVisible() const { return visible != 0; }
    bool hasX10() const { return x10 != 0; }
    // The texts up to their NUL.
    std::string_view commentText() const;
    std::string_view shortNameText() const;
    // Stores a text cut to the field's room (40 or 10 bytes), NUL-padded.
    void setComment(std::string_view text);
    void setShortName(std::string_view text);

    friend bool operator==(const ChannelView&, const ChannelView&) = default;
};

// The channel's probe: x10 whenever the flag is set (a record read from a file
// without a trailer, or one the decoder's ranges follow), else the probe held,
// with a stale x10 kind read as "Nincs".
Probe probeOf(const ChannelView& view);
// Gives the channel a probe, the x10 flag set exactly for the x10 probe.
void setProbe(ChannelView& view, const Probe& probe);

using ChannelViews = std::array<ChannelView, logger::kMaxChannels>;

// Writes the record's 89-byte image, field by field.
void writeChannelView(const ChannelView& view, std::span<std::uint8_t, kChannelViewBytes> out);
// Reads an 89-byte image from outside (a file). A valid record comes back as it
// was written. Bytes that would break the program are made safe: the texts are
// always NUL-terminated, a volts-per-division value that is not one of the four
// ranges becomes the nearest of them (2.0 when it is not a positive number), and
// an offset or spare value that is not a finite number becomes 0.
ChannelView readChannelView(std::span<const std::uint8_t, kChannelViewBytes> in);

// The 712-byte block of the eight records, channel 1 first.
void writeChannelViews(const ChannelViews& views, std::span<std::uint8_t, kChannelViewBlockBytes> out);
void readChannelViews(std::span<const std::uint8_t, kChannelViewBlockBytes> in, ChannelViews& views);

}  // namespace kvx
