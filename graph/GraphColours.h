#pragma once

#include <cstdint>

#include "types/ChannelView.h"

namespace kvx::graphcolour {

// Fixed colours of the graph (red + 256 x green + 65536 x blue).
inline constexpr std::uint32_t kBackground = rgbColour(0, 0, 0);
inline constexpr std::uint32_t kFrame = rgbColour(80, 80, 80);          // frames, button outlines and arrows, time marker line
inline constexpr std::uint32_t kGrid = rgbColour(60, 60, 60);           // grid, fill of the selected label box
inline constexpr std::uint32_t kHiddenText = rgbColour(40, 40, 40);     // texts of a hidden channel
inline constexpr std::uint32_t kCursorA = rgbColour(250, 250, 250);     // cursor A and the readout texts
inline constexpr std::uint32_t kCursorB = rgbColour(250, 250, 0);
inline constexpr std::uint32_t kButtonFill = rgbColour(160, 160, 160);  // scroll buttons
inline constexpr std::uint32_t kTrackWave = rgbColour(255, 128, 0);     // the time track's picture

}  // namespace kvx::graphcolour
