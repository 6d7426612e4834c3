#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graph/GraphViewState.h"
#include "types/MathChannel.h"
#include "types/Rect.h"

namespace kvx::cursors {

// What the readout column shows for the two cursors, on the selected channel's
// scale (the math channel's when it is the one selected).
struct Readouts {
    double dtMs = 0.0;  // B's time line minus A's, negative when B lies left of A
    double fHz = 0.0;   // 1 / |dt|; infinite when the lines coincide
    double va = 0.0;    // the channel's quantity at the voltage lines: the input volts
    double vb = 0.0;    // above its zero line through its probe (x10: ten times them)
    double dv = 0.0;    // va - vb
};

// dt = usPerDiv x 0.01 / plotWidth x (B x - A x); f = 1 / (|dt| x 0.001);
// vpp = vdiv / (plotH / 8) (integer division);
// Va = probe value of vpp x (zeroY - plot.top - A y), likewise Vb.
// With the math channel selected (mathSelected) Va and Vb are its quantities
// there: upp = unitsPerDiv / (plotH / 8), Va = upp x (math zeroY - plot.top - A y).
// A selection of the math channel while it is off reads channel 1.
Readouts compute(const GraphViewState& state, const Rect& plot, const MathChannel* math = nullptr);

// "f = %.4f Hz", with "f = ∞ Hz" when the time lines coincide (UTF-8).
std::string_view formatFrequency(char* buffer, std::size_t size, double fHz);

}  // namespace kvx::cursors
