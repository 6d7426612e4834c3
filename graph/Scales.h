#pragma once

#include <cmath>
#include <cstdint>

#include "types/ChannelView.h"
#include "types/Rect.h"

namespace kvx::scales {

// Mappings between stored sample values, volts, times and client pixels. The
// plot is 8 divisions high and 10 wide. Stored values: the low 15 bits in
// units of 6.25 mV with 6400 = 0 V, bit 15 the channel's x10 probe flag.

inline constexpr std::uint16_t kZeroValue = 6400;
inline constexpr std::uint16_t kValueMask = 0x7FFF;
inline constexpr std::uint16_t kX10Bit = 0x8000;
inline constexpr double kVoltsPerUnit = 0.00625;
inline constexpr double kUnitsPerVolt = 160.0;
inline constexpr int kDivisionsHigh = 8;
inline constexpr int kDivisionsWide = 10;

// Pixel values are kept within +-2^24 so that no later pixel arithmetic can
// overflow, whatever offset a recording file carries.
inline constexpr int kPixelLimit = 1 << 24;
int toPixel(double value);  // truncated toward zero, saturated, NaN = 0
// The same, but a value within rounding noise (1e-6) of a whole number counts
// as that number: a pixel turned into volts and back gives the same pixel.
int toPixelWhole(double value);

// Volts at the input, ignoring the x10 flag (what the trace is drawn from).
constexpr double inputVolts(std::uint16_t value) {
    return (static_cast<int>(value & kValueMask) - kZeroValue) * kVoltsPerUnit;
}
// Volts of a stored value: times 10 when bit 15 is set.
constexpr double storedToVolts(std::uint16_t value) {
    return (value & kX10Bit) ? inputVolts(value) * 10.0 : inputVolts(value);
}
// Numbers shown for a channel are ten times larger with its x10 flag; traces never are.
inline double shownVolts(const ChannelView& view, double volts) { return view.hasX10() ? volts * 10.0 : volts; }

// Volts per pixel of a channel on a plot plotHeight pixels high.
inline double voltsPerPixel(double voltsPerDiv, int plotHeight) {
    return voltsPerDiv * kDivisionsHigh / plotHeight;
}

// Trace y of a stored value (bit 15 ignored): zeroY - trunc(v / vpp + 0.5),
// the 0.5 added for negative quotients too. Used per pixel column by the fill,
// so it is inline and branch-free; a zero vpp (records not yet set up) gives a
// far-off but defined pixel. zeroY is within +-kPixelLimit (zeroLineY keeps it there).
inline int traceY(int zeroY, double vpp, std::uint16_t value) {
    const double q = std::trunc(inputVolts(value) / vpp + 0.5);
    const double limited = q < -kPixelLimit ? -kPixelLimit : (q > kPixelLimit ? kPixelLimit : (q == q ? q : 0.0));
    return zeroY - static_cast<int>(limited);
}
int storedToY(const ChannelView& view, int plotHeight, std::uint16_t value);
// Input volts of a channel at client y (no x10 factor).
double yToVolts(const ChannelView& view, int plotHeight, int y);

// Zero line of a channel: mid - offset / (vdiv x 4 / half), truncated, with
// mid and half the plot's vertical centre and half height.
int zeroLineY(double offset, double voltsPerDiv, const Rect& plot);
// The offset that puts a channel's zero line at client y: (mid - y) x vpp.
double offsetForZeroY(double voltsPerDiv, const Rect& plot, int y);

// Microseconds one pixel column spans: usPerDiv x 10 / plotWidth (floating point).
inline double usPerPixel(std::uint32_t usPerDiv, int plotWidth) {
    return static_cast<double>(usPerDiv) * kDivisionsWide / plotWidth;
}
// A time relative to the plot's horizontal centre to client x, and back (truncated).
int timeToX(const Rect& plot, std::uint32_t usPerDiv, std::int64_t timeUs);
std::int64_t xToTime(const Rect& plot, std::uint32_t usPerDiv, int x);

}  // namespace kvx::scales
