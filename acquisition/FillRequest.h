#pragma once

#include <array>
#include <cstdint>

#include "device/LoggerContract.h"
#include "types/MathOperation.h"
#include "types/ObdRowRange.h"
#include "types/TriggerSettings.h"

namespace kvx {

class OBDChannel;

// The display position that means "the newest data" (live display).
inline constexpr std::uint64_t kLivePosition = ~std::uint64_t{0};

// How stored values become y, per channel, taken from the view state when the
// fill is requested: y = zeroY - trunc(v / voltsPerPixel + 0.5) with
// v = ((value & 0x7FFF) - 6400) x 0.00625 (bit 15, the x10 flag, is ignored).
// x is a client column (plotLeft + column + 1); y is a row of the image the
// traces are drawn into, which has more rows than the client on a screen of a
// device pixel ratio above 1 (zeroY and voltsPerPixel are given in its rows).
struct FillScale {
    std::int32_t plotLeft = 0;
    std::array<std::int32_t, logger::kMaxChannels> zeroY{};
    std::array<double, logger::kMaxChannels> voltsPerPixel{};
    friend bool operator==(const FillScale&, const FillScale&) = default;
};

// The math channel as the fill computes it: the operation on the quantities
// of sources A and B (each its probe's value of the input volts, gain and
// offset), and the quantity-to-y of its own scale and zero line, in the same
// arithmetic as FillScale. Off, the fill does nothing more than without it.
struct MathFill {
    bool enabled = false;
    MathOperation operation = MathOperation::Sum;
    std::uint8_t sourceA = 0;
    std::uint8_t sourceB = 1;
    double gainA = 1.0;
    double offsetA = 0.0;
    double gainB = 1.0;
    double offsetB = 0.0;
    std::int32_t zeroY = 0;
    double unitsPerPixel = 1.0;
    friend bool operator==(const MathFill&, const MathFill&) = default;
};

// What a fill draws, as the view describes it when it asks: the store copies
// it and never reads the view itself.
struct FillRequest {
    std::uint64_t position = kLivePosition;  // time at the plot's centre, or kLivePosition
    std::uint16_t columns = 0;               // plot columns; the store takes at most kFillMaxColumns
    std::uint32_t usPerDivision = 0;         // the time base
    FillScale scale;                         // value-to-y of the layout and channel records
    TriggerSettings trigger;                 // the trigger record and time the live fill aligns by
    std::int32_t triggerTimeUs = 0;
    MathFill math;                           // the math trace (off by default)
    // The eight OBD value rows whose answer columns and step graphs the fill
    // rebuilds, as their definitions, inner rectangles and position decoder
    // say (null: none). The view owns them; they are written by the fill
    // thread only between the request and its fill-done event.
    OBDChannel* obdRows = nullptr;
    // Each row's range as the view chose it (mode and ends), copied here so
    // that the fill never reads the view's choice while it is changed.
    std::array<ObdRowRange, 8> obdRanges{};
};

}  // namespace kvx
