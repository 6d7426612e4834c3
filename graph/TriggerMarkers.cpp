#include "graph/TriggerMarkers.h"

#include <algorithm>
#include <cmath>

#include "graph/Scales.h"

namespace kvx::trigger {

namespace {
// The source indexes the channel records; a source from outside is kept in range here.
const ChannelView& sourceView(const GraphViewState& state) {
    const int s = std::clamp(state.trigger.source, 0, logger::kMaxChannels - 1);
    return state.channels[static_cast<std::size_t>(s)];
}

int levelMarkerY(const ChannelView& source, int plotHeight, double level) {
    const double vpp = scales::voltsPerPixel(source.voltsPerDiv, plotHeight);
    if (!(vpp > 0.0)) return source.zeroY;
    return scales::toPixelWhole(source.zeroY - level / vpp);
}
}  // namespace

std::uint16_t rawLevelOf(double level) {
    const double raw = std::trunc(level * scales::kUnitsPerVolt + scales::kZeroValue);
    if (!(raw > 0.0)) return 0;
    return static_cast<std::uint16_t>(std::min(raw, static_cast<double>(scales::kValueMask)));
}

void placeLevelMarker(GraphViewState& state, const CGraphLayout& layout) {
    state.trigger.markerY = levelMarkerY(sourceView(state), layout.plotHeight(), state.trigger.level);
}

void setLevelFromY(GraphViewState& state, const CGraphLayout& layout, int y) {
    const ChannelView& source = sourceView(state);
    state.trigger.level = scales::yToVolts(source, layout.plotHeight(), y);
    state.trigger.markerY = levelMarkerY(source, layout.plotHeight(), state.trigger.level);
    state.trigger.rawLevel = rawLevelOf(state.trigger.level);
}

TriggerSettings dialogSettings(const GraphViewState& state, const CGraphLayout& layout) {
    TriggerSettings settings = state.trigger;
    const ChannelView& source = sourceView(state);
    const Rect& plot = layout.plot();
    const int y = levelMarkerY(source, layout.plotHeight(), settings.level);
    if (y >= plot.top && y <= plot.bottom) return settings;
    const double top = scales::yToVolts(source, layout.plotHeight(), plot.top);
    const double bottom = scales::yToVolts(source, layout.plotHeight(), plot.bottom);
    settings.level = (top + bottom) / 2;
    settings.rawLevel = rawLevelOf(settings.level);
    settings.markerY = levelMarkerY(source, layout.plotHeight(), settings.level);
    return settings;
}

void deriveTriggerTime(GraphViewState& state, const CGraphLayout& layout) {
    const std::int64_t t = scales::xToTime(layout.plot(), state.usPerDivision(), state.triggerTimeMarkerX);
    state.triggerTimeUs = static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
}

void placeTimeMarker(GraphViewState& state, const CGraphLayout& layout) {
    // The nearest column, and the time kept: truncating both ways would lose
    // up to a column toward the centre at every relayout, so that repeated
    // size changes walked an off-centre marker across the screen. The time
    // kept maps to the marker's column, as a derived one would.
    const Rect& plot = layout.plot();
    if (plot.width() <= 0 || state.usPerDivision() == 0) return;
    const double columns = state.triggerTimeUs / scales::usPerPixel(state.usPerDivision(), plot.width());
    state.triggerTimeMarkerX = (plot.left + plot.right) / 2 + scales::toPixel(std::round(columns));
}

void setTimeMarkerX(GraphViewState& state, const CGraphLayout& layout, int x) {
    state.triggerTimeMarkerX = x;
    deriveTriggerTime(state, layout);
}

void setTrigger(GraphViewState& state, const CGraphLayout& layout, const TriggerSettings& settings) {
    state.trigger = settings;
    placeLevelMarker(state, layout);
}

}  // namespace kvx::trigger
