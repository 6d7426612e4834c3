#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "device/LoggerContract.h"

namespace kvx {

// One point of a trace or an OBD row, in client pixels of the graph; a trace's
// y is a row of the graph's image (FillScale), the same on a screen of ratio 1.
struct PixelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
static_assert(sizeof(PixelPoint) == 8);

// The display fill writes two points per plot column (the column's minimum and
// maximum), so 4000 points hold 2000 columns.
inline constexpr std::size_t kFillPointsPerChannel = 4000;
inline constexpr std::size_t kFillMaxColumns = kFillPointsPerChannel / 2;

// The per-channel point arrays the traces are drawn from: points 0 to count - 1
// of channels 0 to N - 1 are written by a fill, the count comes with the
// fill-done notification.
// The math trace, when the request asks for one, has its points at the same
// indices as the channels'; a column where it has no value (a division by
// about zero throughout) holds two points of y kFillGapY.
inline constexpr std::int32_t kFillGapY = INT32_MIN;

struct FillPointArrays {
    std::array<std::array<PixelPoint, kFillPointsPerChannel>, logger::kMaxChannels> channel{};
    std::array<PixelPoint, kFillPointsPerChannel> math{};
};

}  // namespace kvx
