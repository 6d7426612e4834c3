/*
 * Formats the math channel's numbers as text in a buffer the caller owns. The returned views point
 * into that buffer, so a later call on the same one overwrites them.
 */
#include "graph/MathChannelTexts.h"

#include <algorithm>
#include <cstdio>

#include "types/FixedText.h"
#include "types/Probe.h"

namespace kvx::mathtext {

// A division of the math channel can be anything its sources make (0.05 W,
// 500 W): three digits say it, as they do for a channel with a probe.
std::string_view scaleLabel(char* buffer, std::size_t size, const MathChannel& math) {
    return printedText(buffer, size, std::snprintf(buffer, size, "%.3g", math.unitsPerDiv));
}

std::string_view scaleTip(char* buffer, std::size_t size, const MathChannel& math, std::string_view unit) {
    const std::string_view text = formatQuantity(buffer, size, "%.3g ", math.unitsPerDiv, unit);
    const std::size_t used = text.size();
    // Appending starts on the first part's terminator, and the count passed on covers both parts,
    // so the returned view spans "2 W" and "/div" together.
    return printedText(buffer, size, static_cast<int>(used) + std::snprintf(buffer + used, size - used, "/div"));
}

std::string_view zeroLineLabel(char* buffer, std::size_t size, const MathChannel& math, std::string_view unit,
                               const Rect& plot) {
    const int height = plot.height();
    const double perPixel = height > 0 ? math.unitsPerDiv * 8 / height : 0.0;
    const int mid = (plot.top + plot.bottom) / 2;
    return formatQuantity(buffer, size, "%7.2f ", (mid - math.zeroY) * perPixel, unit);
}

std::string_view readout(char* buffer, std::size_t size, std::string_view name, double value, std::string_view unit) {
    const int n = std::snprintf(buffer, size, "%.*s = ", static_cast<int>(name.size()), name.data());
    const std::size_t used = printedText(buffer, size, n).size();
    const std::string_view rest = formatQuantity(buffer + used, size - used, "%7.2f", value, unit);
    return std::string_view(buffer, used + rest.size());
}

}  // namespace kvx::mathtext
