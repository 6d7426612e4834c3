#pragma once

#include <cstdint>

#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"

namespace kvx::trigger {

// The two trigger markers of the view state and what is derived from them.

// Level marker: markerY = trunc(zeroY[s] - level / vpp) on the source's current
// zero line and scale.
void placeLevelMarker(GraphViewState& state, const CGraphLayout& layout);
// Stores a whole record (the trigger dialog's OK) and places the level marker
// on the (possibly new) source's scale; the level in volts stays.
void setTrigger(GraphViewState& state, const CGraphLayout& layout, const TriggerSettings& settings);
// Level drag to client y (already clamped to the plot): level, markerY and rawLevel.
void setLevelFromY(GraphViewState& state, const CGraphLayout& layout, int y);
// The record the trigger dialog opens with: the view's, with the level moved
// to the middle of the source's visible range when it lies off the plot.
TriggerSettings dialogSettings(const GraphViewState& state, const CGraphLayout& layout);
// The stored sample value of a level in input volts: trunc(level x 160 + 6400),
// kept within the 15 bits of a value.
std::uint16_t rawLevelOf(double level);

// Trigger time from the time marker: trunc(u x (markerX - cx)), u = microseconds per pixel.
void deriveTriggerTime(GraphViewState& state, const CGraphLayout& layout);
// Time marker from the trigger time (size and OBD row count changes): the
// column nearest to the time, which stays as it is, so that the marker never
// creeps however often the layout changes.
void placeTimeMarker(GraphViewState& state, const CGraphLayout& layout);
// Time marker drag, and the default view with the plot centre.
void setTimeMarkerX(GraphViewState& state, const CGraphLayout& layout, int x);

}  // namespace kvx::trigger
