#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "acquisition/FillPoints.h"
#include "acquisition/SampleBlock.h"
#include "graph/CGraphLayout.h"
#include "graph/Rect.h"
#include "obd/ObdPanelDefinition.h"

namespace kvx {

// Turns one answer of the row's PID into its client y inside the row's inner
// rectangle (the Mode 01 catalogue's decoding). Plain function, no state.
using ObdPositionDecoder = std::int32_t (*)(const ObdPanelDefinition& definition, const ObdSlot& answer,
                                            const Rect& inner);

// One OBD value row under the time graph: its definition (the part stored in
// recording files), its place and colour, and the value history and step-graph
// points that the display fill rebuilds on every fill.
//
// The fill thread writes history and points while it fills; the user-interface
// thread reads them after the fill-done notification and writes definition,
// rectangles and colour on its own messages. That hand-over orders the two;
// the row has no lock of its own.
class OBDChannel {
public:
    static constexpr std::size_t kHistoryEntries = 4000;
    static constexpr std::size_t kMaxPoints = 32008;

    OBDChannel();
    OBDChannel(const OBDChannel&) = delete;
    OBDChannel& operator=(const OBDChannel&) = delete;

    ObdPanelDefinition& definition() { return mDefinition; }
    const ObdPanelDefinition& definition() const { return mDefinition; }
    std::uint8_t pid() const { return mDefinition.pid; }
    bool active() const { return mActive; }
    void setActive(bool active) { mActive = active; }
    // Drawn only when active and a PID is assigned; the fill waits only for these.
    bool shows() const { return mActive && mDefinition.pid != 0; }

    // PID 0, names "OBD", range 0 to 10000, no unit, inactive.
    void resetDefinition();
    // All history entries zero, history length 0, point count 0.
    void clearHistory();
    // clearHistory, then resetDefinition.
    void clear();

    void setRectangles(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner);
    void setRectangles(const ObdRowRects& rects) { setRectangles(rects.row, rects.label, rects.graph, rects.inner); }
    void setRectanglesColourActive(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner,
                                   std::uint32_t colour, bool active);
    void setValueColumn(std::int32_t x) { mValueColumn = x; }
    void setPositionDecoder(ObdPositionDecoder decoder) { mDecoder = decoder; }

    // Takes an answer that arrived at plot column `column` (0 = the plot's left
    // edge) when its PID is this row's: every column up to it repeats the latest
    // earlier answer, and the step graph gets a horizontal step to the new
    // column and the new level. Answers past the history or the point arrays
    // are ignored.
    void addSample(const ObdSlot& answer, std::int32_t column);

    const Rect& row() const { return mRow; }
    const Rect& label() const { return mLabel; }
    const Rect& graph() const { return mGraph; }
    const Rect& inner() const { return mInner; }
    std::uint32_t colour() const { return mColour; }
    std::int32_t valueColumn() const { return mValueColumn; }
    std::int32_t historyLength() const { return mHistoryLength; }
    std::int32_t pointCount() const { return mPointCount; }
    std::span<const ObdSlot, kHistoryEntries> history() const { return *mHistory; }
    std::span<const PixelPoint, kMaxPoints> points() const { return *mPoints; }

private:
    std::int32_t positionOf(const ObdSlot& answer) const;

    ObdPanelDefinition mDefinition;
    Rect mRow;
    Rect mLabel;
    Rect mGraph;
    Rect mInner;
    std::uint32_t mColour = 0;
    bool mActive = false;
    std::unique_ptr<std::array<ObdSlot, kHistoryEntries>> mHistory;  // allocated once
    std::unique_ptr<std::array<PixelPoint, kMaxPoints>> mPoints;     // allocated once
    std::int32_t mHistoryLength = 0;
    std::int32_t mWrittenEntries = 0;  // entries at and beyond this are zero
    std::int32_t mValueColumn = 0;
    std::int32_t mPointCount = 0;
    ObdPositionDecoder mDecoder = nullptr;
};

}  // namespace kvx
