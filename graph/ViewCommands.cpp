/*
 * Carries out the commands that change the graph view and keeps its pixel positions in step with
 * the volts and times behind them. A channel's offset and its zeroY describe the same line: layout
 * changes derive zeroY from the offset, while divider reads and drags derive the offset from a
 * pixel. The trigger level marker depends on the source's zero line and scale, so it is placed
 * after both are set. Cursors are kept only as pixels, so a resize scales them by the ratio of the
 * old plot size to the new.
 */
#include "graph/ViewCommands.h"

#include <cmath>
#include <string>

#include "graph/Scales.h"
#include "graph/TriggerMarkers.h"
#include "types/VoltsPerDivision.h"

namespace kvx::view {

namespace {
// The default offsets are volts chosen for this scale: at 1 V/div the 7 V of the first channel
// would be 7 divisions up, beyond the 4 above the centre.
constexpr double kDefaultVoltsPerDiv = 2.0;
constexpr double kDefaultSpare = 3.3;
// Channels 1..8 one division apart at 2 V/div, 3.5 divisions above to 3.5 below the centre.
constexpr double kDefaultOffsets[logger::kMaxChannels] = {7.0, 5.0, 3.0, 1.0, -1.0, -3.0, -5.0, -7.0};

// A position kept at its share of the plot: trunc(newSize x (value / oldSize) + 0.5).
int rescaled(int value, int oldSize, int newSize) {
    if (oldSize <= 0) return value;
    // For example, 150 on a plot of 400 becomes trunc(600 x 0.375 + 0.5) = 225 on one of 600.
    return scales::toPixel(newSize * (static_cast<double>(value) / oldSize) + 0.5);
}

void rescaleCursorHeights(GraphViewState& state, int oldHeight, int newHeight) {
    state.cursorAY = rescaled(state.cursorAY, oldHeight, newHeight);
    state.cursorBY = rescaled(state.cursorBY, oldHeight, newHeight);
}
}  // namespace

void recomputeZeroLines(GraphViewState& state, const CGraphLayout& layout) {
    for (ChannelView& view : state.channels) view.zeroY = scales::zeroLineY(view.offset, view.voltsPerDiv, layout.plot());
    trigger::placeLevelMarker(state, layout);
}

// The time marker keeps its column, so its time is derived anew: 100 columns right of the centre
// of a plot 1000 wide are 10000 µs at 10 ms/div and 25000 µs at 25 ms/div.
void setTimeBase(GraphViewState& state, const CGraphLayout& layout, int index) {
    state.storeTimeBaseIndex(index);
    trigger::deriveTriggerTime(state, layout);
}

// Returns 0 when the channel was selected, 1 when it was refused and the selection stays.
int selectChannel(GraphViewState& state, int k, int channelCount) {
    if (k < 0 || k >= channelCount || k >= logger::kMaxChannels) return 1;
    state.selectedChannel = k;
    return 0;
}

int selectMathChannel(GraphViewState& state, const MathChannel& math) {
    if (!math.enabled) return 1;
    state.selectedChannel = kMathChannelIndex;
    return 0;
}

// Moves the selection to the first channel once the math channel is off, so that it does not rest
// on a disabled one.
void followMathChannel(GraphViewState& state, const MathChannel& math) {
    if (!math.enabled && state.selectedChannel == kMathChannelIndex) state.selectedChannel = 0;
}

bool readDividers(GraphViewState& state, const CGraphLayout& layout, ChannelDividerSource& source,
                  DecoderRanges& ranges) {
    std::uint16_t word = 0;
    if (!source.getChannelDividers(word)) return false;
    ranges.setFromDividerWord(word);
    const Rect& plot = layout.plot();
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        ChannelView& view = state.channels[static_cast<std::size_t>(k)];
        view.voltsPerDiv = logger::voltsPerDivOfDividerCode(logger::dividerCodeOf(word, k));
        // The zero line stays on the screen; the traces scale around it.
        view.offset = scales::offsetForZeroY(view.voltsPerDiv, plot, view.zeroY);
    }
    trigger::placeLevelMarker(state, layout);
    return true;
}

void defaultView(GraphViewState& state, const CGraphLayout& layout, ObdRowTarget* rows, DecoderRanges* ranges) {
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        ChannelView& view = state.channels[static_cast<std::size_t>(k)];
        view.voltsPerDiv = kDefaultVoltsPerDiv;
        view.offset = kDefaultOffsets[k];
    }
    recomputeZeroLines(state, layout);
    const Rect& plot = layout.plot();
    trigger::setTimeMarkerX(state, layout, (plot.left + plot.right) / 2);
    for (int k = 0; k < logger::kMaxChannels; ++k) {
        ChannelView& view = state.channels[static_cast<std::size_t>(k)];
        view.colour = kDefaultChannelColours[static_cast<std::size_t>(k)];
        view.spare = kDefaultSpare;
        const std::string name = "CH" + std::to_string(k + 1);
        view.setComment(name);
        view.setShortName(name);
        view.visible = 1;
        setProbe(view, Probe{});
    }
    if (rows != nullptr) {
        for (int k = 0; k < logger::kMaxChannels; ++k)
            rows->resetRow(k, layout.obdRow(k), kDefaultChannelColours[static_cast<std::size_t>(k)]);
    }
    // The ranges the logger measures with stay; only its x10 marks follow the records.
    if (ranges != nullptr) ranges->setX10From(state.channels);
    // The fresh record has source 0 and level 0 V, so its marker belongs on the first channel's
    // zero line, which recomputeZeroLines has already placed above.
    state.trigger = TriggerSettings{};
    state.trigger.markerY = state.channels[0].zeroY;
}

void moveZeroLine(GraphViewState& state, const CGraphLayout& layout, int channel, int y) {
    if (channel < 0 || channel >= logger::kMaxChannels) return;
    ChannelView& view = state.channels[static_cast<std::size_t>(channel)];
    view.offset = scales::offsetForZeroY(view.voltsPerDiv, layout.plot(), y);
    // Taken back from the offset, not from y, so that the next layout of the same size gives the
    // same pixel.
    view.zeroY = scales::zeroLineY(view.offset, view.voltsPerDiv, layout.plot());
    if (channel == state.trigger.source) trigger::placeLevelMarker(state, layout);
}

void placeMathZeroLine(MathChannel& math, const CGraphLayout& layout) {
    // One unit per division: the offset helpers then count divisions.
    math.zeroY = scales::zeroLineY(math.zeroDivisions, 1.0, layout.plot());
}

void moveMathZeroLine(MathChannel& math, const CGraphLayout& layout, int y) {
    // On a plot 800 high, 50 pixels above the centre give 0.5 divisions.
    math.zeroDivisions = scales::offsetForZeroY(1.0, layout.plot(), y);
    placeMathZeroLine(math, layout);
}

// The view and the rows each hold this position, so moves of cursor A go through here to keep them
// equal.
void setCursorAX(GraphViewState& state, int x, ObdRowTarget* rows) {
    state.cursorAX = x;
    if (rows != nullptr) rows->setCursorAX(x);
}

void giveObdRowRects(const CGraphLayout& layout, ObdRowTarget* rows) {
    if (rows == nullptr) return;
    for (int k = 0; k < logger::kMaxChannels; ++k) rows->setRowRects(k, layout.obdRow(k));
}

bool applyClientSize(GraphViewState& state, CGraphLayout& layout, int width, int height, ObdRowTarget* rows) {
    // Both old sizes must be read before layout() replaces them, as the cursors are scaled from
    // them.
    const int oldWidth = layout.plot().width();
    const int oldHeight = layout.plotHeight();
    if (!layout.layout(width, height)) return false;
    recomputeZeroLines(state, layout);
    trigger::placeTimeMarker(state, layout);
    giveObdRowRects(layout, rows);
    state.timeTrack.create(layout.track());
    rescaleCursorHeights(state, oldHeight, layout.plotHeight());
    state.cursorBX = rescaled(state.cursorBX, oldWidth, layout.plot().width());
    setCursorAX(state, rescaled(state.cursorAX, oldWidth, layout.plot().width()), rows);
    return true;
}

void applySplitterDrag(GraphViewState& state, CGraphLayout& layout, int y, ObdRowTarget* rows) {
    const int oldHeight = layout.plotHeight();
    layout.moveSplitter(y);
    recomputeZeroLines(state, layout);
    rescaleCursorHeights(state, oldHeight, layout.plotHeight());
    giveObdRowRects(layout, rows);
    state.timeTrack.create(layout.track());
}

void changeObdRowCount(GraphViewState& state, CGraphLayout& layout, int n, ObdRowTarget* rows,
                       WorkerEvents* events) {
    layout.setObdRowCount(n);
    recomputeZeroLines(state, layout);
    trigger::placeTimeMarker(state, layout);
    giveObdRowRects(layout, rows);
    if (events != nullptr) events->layoutChanged();
}

}  // namespace kvx::view
