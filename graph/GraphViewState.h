#pragma once

#include <array>
#include <cstdint>

#include "device/LoggerContract.h"
#include "graph/CTimeTrack.h"
#include "graph/TimeBaseTable.h"
#include "types/ChannelView.h"
#include "types/TriggerSettings.h"

namespace kvx {

// What a frame is drawn from, as plain values compared as one: the renderer
// keeps the last frame's copy and redraws whatever changed since. A member the
// drawing reads belongs here, so no frame can miss its change.
struct GraphViewValues {
    // The eight channel records; all zero until the default view runs.
    ChannelViews channels{};

    // The readout channel: 0..7, or kMathChannelIndex (8) for the math channel
    // while it is on (graph/MathChannelPlace.h).
    int selectedChannel = 0;

    // Cursor positions, pixels right of plot.left (x) and below plot.top (y).
    int cursorAX = 400;
    int cursorBX = 500;
    int cursorAY = 300;
    int cursorBY = 400;

    // Trigger time in microseconds relative to the plot's horizontal centre,
    // always derived from the time marker's client x.
    std::int32_t triggerTimeUs = 0;
    std::int32_t triggerTimeMarkerX = 0;
    TriggerSettings trigger;

    bool dotsOnly = false;  // points as single pixels, not joined by lines

    // Drag indications the drawing reads.
    std::array<bool, logger::kMaxChannels> zeroDrag{};
    bool mathZeroDrag = false;  // the math channel's zero marker
    bool timeMarkerDrag = false;
    bool levelDrag = false;

    int timeBaseIndex() const { return mTimeBaseIndex; }
    std::uint32_t usPerDivision() const { return kTimeBaseTable[static_cast<std::size_t>(mTimeBaseIndex)].usPerDiv; }

    friend bool operator==(const GraphViewValues&, const GraphViewValues&) = default;

protected:
    int mTimeBaseIndex = kDefaultTimeBaseIndex;
};

// The graph's view state, kept by the GraphModel: the values above and the
// time track, which is no plain value. The operations that keep them consistent
// with each other and with the layout (zero lines, time base, default view)
// live in ViewCommands.h.
//
// The user-interface thread owns everything here; the time track follows the
// store's data when the model pulls it (GraphModel::followData). The converter
// never reads the channel records: what is stored must not depend on what is
// displayed. The ranges it decodes with are the store's (SampleStore::decoderRanges).
struct GraphViewState : GraphViewValues {
    GraphViewState() { timeTrack.setUsPerDiv(usPerDivision()); }

    // Display position, axis length and data extent.
    CTimeTrack timeTrack;

    // Clamps to 0..15, stores, and hands the step's microseconds per division to
    // the time track. setTimeBase (ViewCommands.h) also re-derives the trigger time.
    void storeTimeBaseIndex(int index) {
        mTimeBaseIndex = clampTimeBaseIndex(index);
        timeTrack.setUsPerDiv(usPerDivision());
    }
};

}  // namespace kvx
