#include "graph/Scales.h"

#include <algorithm>
#include <limits>

#include "types/SampleBlock.h"

namespace kvx::scales {

static_assert(kZeroValue == kStoredZero && kX10Bit == kX10Flag && kVoltsPerUnit == kvx::kVoltsPerUnit);
static_assert(kUnitsPerVolt * kVoltsPerUnit == 1.0);

namespace {
// Truncation toward zero that treats a value within rounding noise of a whole
// number as that number: offsets derived from pixels and scaled back must give
// the same pixel, not the one next to it.
double truncWhole(double value) {
    const double whole = std::round(value);
    return std::fabs(value - whole) < 1e-6 ? whole : std::trunc(value);
}

int centreY(const Rect& plot) { return (plot.top + plot.bottom) / 2; }
int centreX(const Rect& plot) { return (plot.left + plot.right) / 2; }
}  // namespace

int toPixel(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    return static_cast<int>(std::clamp(t, static_cast<double>(-kPixelLimit), static_cast<double>(kPixelLimit)));
}

int toPixelWhole(double value) { return toPixel(truncWhole(value)); }

int storedToY(const ChannelView& view, int plotHeight, std::uint16_t value) {
    const int zeroY = std::clamp(view.zeroY, -kPixelLimit, kPixelLimit);
    if (plotHeight <= 0) return zeroY;
    return traceY(zeroY, voltsPerPixel(view.voltsPerDiv, plotHeight), value);
}

double yToVolts(const ChannelView& view, int plotHeight, int y) {
    if (plotHeight <= 0) return 0.0;
    return (view.zeroY - y) * voltsPerPixel(view.voltsPerDiv, plotHeight);
}

int zeroLineY(double offset, double voltsPerDiv, const Rect& plot) {
    const int mid = centreY(plot);
    const int half = plot.height() / 2;
    if (half <= 0 || !(voltsPerDiv > 0.0)) return mid;
    // offset / (vdiv x 4 / half), written so that round values stay exact.
    const double pixels = offset * half / (voltsPerDiv * 4.0);
    return toPixelWhole(mid - pixels);
}

double offsetForZeroY(double voltsPerDiv, const Rect& plot, int y) {
    if (plot.height() <= 0) return 0.0;
    return (centreY(plot) - y) * voltsPerPixel(voltsPerDiv, plot.height());
}

int timeToX(const Rect& plot, std::uint32_t usPerDiv, std::int64_t timeUs) {
    if (plot.width() <= 0 || usPerDiv == 0) return centreX(plot);
    return toPixel(centreX(plot) + truncWhole(static_cast<double>(timeUs) / usPerPixel(usPerDiv, plot.width())));
}

std::int64_t xToTime(const Rect& plot, std::uint32_t usPerDiv, int x) {
    if (plot.width() <= 0) return 0;
    return static_cast<std::int64_t>(truncWhole(usPerPixel(usPerDiv, plot.width()) * (x - centreX(plot))));
}

}  // namespace kvx::scales
