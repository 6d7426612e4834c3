#pragma once

#include <cstdint>

#include "acquisition/DecoderRanges.h"
#include "device/ChannelDividerSource.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphViewState.h"
#include "graph/ObdRowTarget.h"
#include "platform/WorkerEvents.h"
#include "types/MathChannel.h"

namespace kvx::view {

// Operations on the graph's view state that keep its parts consistent with
// each other and with the layout. They run on the user-interface thread; the
// caller requests the refill and repaint that follow. `rows` and `events` may be null.

// Every channel's zero-line y from its offset and scale, then the trigger level marker.
void recomputeZeroLines(GraphViewState& state, const CGraphLayout& layout);

// Clamps to 0..15, stores, derives the trigger time from its marker again and
// hands the new microseconds per division to the time track.
void setTimeBase(GraphViewState& state, const CGraphLayout& layout, int index);

// 0 and selected when 0 <= k < channelCount; otherwise 1 and nothing changes.
int selectChannel(GraphViewState& state, int k, int channelCount);
// The math channel as the readout channel (kMathChannelIndex) while it is on:
// 0; otherwise 1 and nothing changes.
int selectMathChannel(GraphViewState& state, const MathChannel& math);
// A math channel switched off stops being the readout channel: channel 1 is
// selected again.
void followMathChannel(GraphViewState& state, const MathChannel& math);

// Reads the logger's dividers; the decoder takes them as its ranges, every
// channel's volts per division follows, each zero line stays where it is by
// deriving its offset anew, and the level marker is placed. False, changing
// nothing, when the request fails.
bool readDividers(GraphViewState& state, const CGraphLayout& layout, ChannelDividerSource& source,
                  DecoderRanges& ranges);

// The "Default View" reset: 2 V/div, stacked offsets, zero lines, time marker
// at the plot centre, default colours and names, OBD rows reset, trigger
// record to its start values. Cursors, time base, dotsOnly, selection, ratio
// and OBD row count stay. The decoder's ranges stay, and its x10 marks follow
// the records (none) when `ranges` is given.
void defaultView(GraphViewState& state, const CGraphLayout& layout, ObdRowTarget* rows, DecoderRanges* ranges);

// Zero-marker drag of a channel to client y (the caller clamps y to the plot):
// offset = (mid - y) x vpp, then the zero line; the level marker follows when
// the channel is the trigger source.
void moveZeroLine(GraphViewState& state, const CGraphLayout& layout, int channel, int y);

// The math channel's zero line on the plot as it is now: its client y from
// its divisions above the centre. Called wherever the channels' zero lines are
// recomputed, so it keeps its place as they do.
void placeMathZeroLine(MathChannel& math, const CGraphLayout& layout);
// Zero-marker drag of the math channel to client y (the caller clamps y to
// the plot): the divisions above the centre, then the zero line.
void moveMathZeroLine(MathChannel& math, const CGraphLayout& layout, int y);

// Cursor A's x, also handed to the OBD rows.
void setCursorAX(GraphViewState& state, int x, ObdRowTarget* rows);

// Size change: layout for W x H, zero lines, time marker from the trigger time,
// OBD row rectangles, time track on its new rectangle, cursors kept at their
// share of the plot. False, changing nothing, for a zero width or height.
bool applyClientSize(GraphViewState& state, CGraphLayout& layout, int width, int height, ObdRowTarget* rows);

// Splitter drag to mouse y: the splitter, zero lines, OBD row rectangles, time
// track, cursor heights rescaled. The time marker keeps its x.
void applySplitterDrag(GraphViewState& state, CGraphLayout& layout, int y, ObdRowTarget* rows);

// OBD row count change (cut to 1..8): layout, zero lines, time marker from the
// trigger time, OBD row rectangles, then the layout-changed notification
// (layoutChanged, blocking) so the pane redraws its background.
void changeObdRowCount(GraphViewState& state, CGraphLayout& layout, int n, ObdRowTarget* rows,
                       WorkerEvents* events);

// Hands every row its rectangles of the current layout.
void giveObdRowRects(const CGraphLayout& layout, ObdRowTarget* rows);

}  // namespace kvx::view
