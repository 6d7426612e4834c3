/*
 * Turns the pixel positions of the two cursors into time, frequency and voltage readouts, and
 * prints the frequency. The selected channel gives the vertical scale, and a plot too small to
 * divide by leaves the values at zero.
 */
#include "graph/CursorReadouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "graph/MathChannelPlace.h"
#include "types/FixedText.h"

namespace kvx::cursors {

Readouts compute(const GraphViewState& state, const Rect& plot, const MathChannel* math) {
    Readouts r;
    const int width = plot.width();
    if (width > 0)
        r.dtMs = static_cast<double>(state.usPerDivision()) * 0.01 / width * (state.cursorBX - state.cursorAX);
    r.fHz = r.dtMs == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / (std::fabs(r.dtMs) * 0.001);
    const int pixelsPerDivision = plot.height() / 8;
    if (mathSelected(state, math)) {
        if (pixelsPerDivision > 0) {
            const double upp = math->unitsPerDiv / pixelsPerDivision;
            // zeroY counts from the window's top and the cursor from the plot's, hence the
            // subtraction. Pixels grow downwards, so a line above zero reads positive.
            r.va = upp * (math->zeroY - plot.top - state.cursorAY);
            r.vb = upp * (math->zeroY - plot.top - state.cursorBY);
        }
        r.dv = r.va - r.vb;
        return r;
    }
    const int c = selectedInput(state, logger::kMaxChannels);
    const ChannelView& channel = state.channels[static_cast<std::size_t>(c)];
    if (pixelsPerDivision > 0) {
        const double vpp = channel.voltsPerDiv / pixelsPerDivision;
        const Probe probe = probeOf(channel);
        r.va = probe.value(vpp * (channel.zeroY - plot.top - state.cursorAY));
        r.vb = probe.value(vpp * (channel.zeroY - plot.top - state.cursorBY));
    }
    r.dv = r.va - r.vb;
    return r;
}

std::string_view formatFrequency(char* buffer, std::size_t size, double fHz) {
    const int n = std::isinf(fHz) ? std::snprintf(buffer, size, "f = \u221E Hz")
                                  : std::snprintf(buffer, size, "f = %.4f Hz", fHz);
    return printedText(buffer, size, n);
}

}  // namespace kvx::cursors
