#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "types/FillPoints.h"
#include "types/ObdPanelDefinition.h"
#include "types/ObdRowRange.h"
#include "types/ObdRowRects.h"
#include "types/Rect.h"
#include "types/SampleBlock.h"

namespace kvx {

// The OBD value rows under the time graph.
inline constexpr std::size_t kObdRows = 8;

// Turns one answer of the row's PID into its client y inside the row's inner
// rectangle (the Mode 01 catalogue's decoding). Plain function, no state.
using ObdPositionDecoder = std::int32_t (*)(const ObdPanelDefinition& definition, const ObdSlot& answer,
                                            const Rect& inner);
// The value of one answer of the row's PID in the row's unit (the catalogue's
// decoding), for the automatic range. Plain function, no state.
using ObdValueReader = double (*)(const ObdPanelDefinition& definition, const ObdSlot& answer);

// One OBD value row under the time graph: its definition (the part stored in
// recording files), its place and colour, and the value history and step-graph
// points that the display fill rebuilds on every fill.
//
// History and points exist twice. The fill thread builds the work side
// (clearHistory, addSample and the plain accessors) and hands it over with
// publish() just before it sends the fill-done notification; drawing reads the
// shown side (the shown... accessors). Because the notification is sent
// synchronously, any drawing of the old shown side has finished before the
// next fill starts on it, so a redraw never reads what a fill is writing.
// Definition, rectangles and colour are written by the user-interface thread
// on its own messages.
class OBDChannel {
public:
    static constexpr std::size_t kHistoryEntries = 4000;
    static constexpr std::size_t kMaxPoints = 32008;
    static_assert(kMaxPoints >= 4 * kHistoryEntries, "a column of the history holds at most four points");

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

    // PID 0, names "OBD", range 0 to 10000, no unit, inactive, catalogue range.
    void resetDefinition();
    // Fill thread: all history entries of the work side zero, history length 0, point count 0.
    void clearHistory();

    // How the row chooses its ends (user-interface thread). The catalogue and
    // typed ends are the definition's; an automatic row's are the fill's.
    ObdRangeMode rangeMode() const { return mRangeMode; }
    void setRangeMode(ObdRangeMode mode) { mRangeMode = mode; }
    // The range a fill request carries for this row: the mode and the definition's ends.
    ObdRowRange requestedRange() const { return {mRangeMode, mDefinition.lowerEnd, mDefinition.upperEnd}; }
    // Fill thread: clearHistory, and the ends this fill places answers
    // between: the request's, or for an automatic row those the last
    // automatic fill found (the request's at its first).
    void beginFill(const ObdRowRange& range);
    // Fill thread, after every answer was added: an automatic row takes the
    // automatic range of the values it holds and, where that differs from
    // the ends it was placed with, places its answers again.
    void fitAutomaticRange();
    // The definition the fill places answers with (fill thread): the row's
    // own, with the ends beginFill chose until the next clearHistory.
    const ObdPanelDefinition& fillDefinition() const { return mFillEnds ? mFillDefinition : mDefinition; }
    // The ends the shown side was drawn between (user-interface thread).
    ObdRowRange shownRange() const { return mEnds[shownSide()]; }
    void setValueReader(ObdValueReader reader) { mValueReader = reader; }
    // User-interface thread: the shown side emptied, then resetDefinition.
    void clear();

    void setRectangles(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner);
    void setRectangles(const ObdRowRects& rects) { setRectangles(rects.row, rects.label, rects.graph, rects.inner); }
    void setRectanglesColourActive(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner,
                                   std::uint32_t colour, bool active);
    void setValueColumn(std::int32_t x) { mValueColumn = x; }
    void setPositionDecoder(ObdPositionDecoder decoder) {
        mDecoder = decoder;
        mLast.valid = false;
    }

    // Fill thread: takes an answer that arrived at plot column `column` (0 = the
    // plot's left edge) when its PID is this row's: every column up to it
    // repeats the latest earlier answer, and the step graph gets a horizontal
    // step to the new column and the new level. Answers past the history are ignored.
    void addSample(const ObdSlot& answer, std::int32_t column) {
        // Inline: the fill offers every answer to all eight rows, and most are another row's.
        if (answer.pid != 0 && answer.pid == mDefinition.pid) addOwnSample(answer, column);
    }
    // addSample for an answer already known to carry this row's PID (not 0):
    // the fill's rows-by-PID table has made the comparison.
    void addOwnSample(const ObdSlot& answer, std::int32_t column) {
        if (column < 0 || column >= static_cast<std::int32_t>(kHistoryEntries)) return;
        addPositioned(answer, column, positionOf(answer));
    }
    // addOwnSample for an answer whose y in this row (what positionOf gives) is known already.
    void addPositioned(const ObdSlot& answer, std::int32_t column, std::int32_t y);
    // The answer's client y in this row: its position decoder's, for the row's
    // definition and inner rectangle as they are now.
    std::int32_t positionOf(const ObdSlot& answer);
    ObdPositionDecoder positionDecoder() const { return mDecoder; }
    // Fill thread: the work side becomes the shown side.
    void publish();

    class Writer;

    const Rect& row() const { return mRow; }
    const Rect& label() const { return mLabel; }
    const Rect& graph() const { return mGraph; }
    const Rect& inner() const { return mInner; }
    std::uint32_t colour() const { return mColour; }
    std::int32_t valueColumn() const { return mValueColumn; }

    // The work side (fill thread). The history entry of a column at or beyond
    // the history's length holds zero bytes.
    std::int32_t historyLength() const { return mCounts[mWork].historyLength; }
    std::int32_t pointCount() const { return mCounts[mWork].pointCount; }
    ObdSlot historyAt(std::int32_t column) const { return work().entryAt(mCounts[mWork], column); }
    std::span<const PixelPoint, kMaxPoints> points() const { return work().points; }

    // The shown side (drawing, user-interface thread).
    std::int32_t shownHistoryLength() const { return mCounts[shownSide()].historyLength; }
    std::int32_t shownPointCount() const { return mCounts[shownSide()].pointCount; }
    ObdSlot shownHistoryAt(std::int32_t column) const {
        const std::size_t side = shownSide();
        return (*mTraces)[side].entryAt(mCounts[side], column);
    }
    std::span<const PixelPoint, kMaxPoints> shownPoints() const { return (*mTraces)[shownSide()].points; }
    // The shown history entry at cursor A: value column - 1 (zero bytes at x 0
    // or left of it and beyond the history). obdvalue::cursorValue decodes it.
    ObdSlot cursorEntry() const { return shownHistoryAt(mValueColumn - 1); }

private:
    // The history holds one entry per column, each the latest answer at or
    // before it; it is kept as the answers and the entries they begin (entry
    // at[k] up to at[k + 1] - 1 repeat answer k), so that a fill writes what
    // it was given rather than thousands of repeated entries, and a clear is free.
    // A trace's counts are kept in the row, apart from its arrays: the rows'
    // arrays all begin at the same place of a page, and their counts there
    // would share one set of the first-level cache with every row's stream.
    struct Counts {
        std::int32_t answerCount = 0;
        std::int32_t historyLength = 0;
        std::int32_t pointCount = 0;
        std::int32_t columnStart = 0;  // the first point of the latest answer's column
    };
    struct Trace {
        std::array<ObdSlot, kHistoryEntries> answers{};
        std::array<std::int16_t, kHistoryEntries> at{};  // rising; at[0] == 0
        std::array<PixelPoint, kMaxPoints> points{};
        ObdSlot entryAt(const Counts& counts, std::int32_t column) const;
    };
    static_assert(kHistoryEntries <= 32767, "entries are counted in 16 bits");

    Trace& work() { return (*mTraces)[mWork]; }
    const Trace& work() const { return (*mTraces)[mWork]; }
    std::size_t shownSide() const { return mShown.load(std::memory_order_acquire); }

    // The last decoded answer of this fill: a vehicle's values repeat for
    // long stretches, and equal data bytes give the equal position.
    struct LastPosition {
        std::array<std::uint8_t, 4> data{};
        std::int32_t y = 0;
        bool valid = false;
    };

    ObdPanelDefinition mDefinition;
    Rect mRow;
    Rect mLabel;
    Rect mGraph;
    Rect mInner;
    std::uint32_t mColour = 0;
    bool mActive = false;
    std::unique_ptr<std::array<Trace, 2>> mTraces;  // allocated once
    std::array<Counts, 2> mCounts{};                // of the two traces
    std::size_t mWork = 0;                          // fill thread only
    std::atomic<std::size_t> mShown{1};
    std::int32_t mValueColumn = 0;
    ObdPositionDecoder mDecoder = nullptr;
    ObdValueReader mValueReader = nullptr;
    LastPosition mLast;  // fill thread only; forgotten with every clearHistory
    ObdRangeMode mRangeMode = ObdRangeMode::Catalogue;
    // Fill thread only: the definition with the ends of this fill (while
    // mFillEnds), and the last automatic ends (valid while the requests stay automatic).
    ObdPanelDefinition mFillDefinition;
    bool mFillEnds = false;
    ObdRowRange mAutomatic;
    bool mAutomaticValid = false;
    std::array<ObdRowRange, 2> mEnds{};  // the ends of each side's trace
};

// Adds answers to a row's work side as addPositioned does, holding the
// trace's arrays and counts itself, so that the fill's loop over thousands
// of answers reads nothing of the row per answer. Nothing else may add to
// the row between the writer's construction and finish().
class OBDChannel::Writer {
public:
    explicit Writer(OBDChannel& row)
        : mRow(&row.mCounts[row.mWork]),
          mAnswers(row.work().answers.data()),
          mAt(row.work().at.data()),
          mPoints(row.work().points.data()),
          mLeft(row.mInner.left),
          mCounts(*mRow) {}

    // Inline: the fill adds thousands of answers in one loop.
    void add(const ObdSlot& answer, std::int32_t column, std::int32_t y) {
        constexpr auto kEntries = static_cast<std::int32_t>(kHistoryEntries);
        if (column < 0 || column >= kEntries) return;
        // The counts in locals: the stores of answer bytes could otherwise be
        // taken for stores to them, and they would be read again after each.
        std::int32_t length = mCounts.historyLength;
        auto answers = static_cast<std::size_t>(mCounts.answerCount);
        auto n = static_cast<std::size_t>(mCounts.pointCount);
        auto columnStart = static_cast<std::size_t>(mCounts.columnStart);
        if (column == 0) {
            length = 0;
            answers = 0;
            n = 0;
        } else {
            if (length == 0) {
                // The columns before the first answer show "-".
                mAnswers[answers] = ObdSlot{};
                mAt[answers] = 0;
                ++answers;
                length = 1;
            }
            if (column < length) {
                // The column of the latest answer (at slow time bases many answers
                // share one): the column's entry becomes this answer, and the step
                // graph's vertical at the column reaches it.
                mAnswers[answers - 1] = answer;
                n = addToColumn(columnStart, n, y);
                mCounts.pointCount = static_cast<std::int32_t>(n);
                return;
            }
        }
        // Every column up to the new one repeats the latest earlier answer.
        mAnswers[answers] = answer;
        mAt[answers] = static_cast<std::int16_t>(column);
        const std::int32_t x = mLeft + column + 1;
        // At most four points per column, so the points never run out.
        columnStart = n;
        if (n > 0) {
            mPoints[n] = PixelPoint{x, mPoints[n - 1].y};
            ++n;
        }
        mPoints[n] = PixelPoint{x, y};
        mCounts.answerCount = static_cast<std::int32_t>(answers + 1);
        mCounts.pointCount = static_cast<std::int32_t>(n + 1);
        mCounts.historyLength = column + 1;
        mCounts.columnStart = static_cast<std::int32_t>(columnStart);
    }
    // The counts back into the row.
    void finish() { *mRow = mCounts; }

private:
    // A level added to the vertical of the latest column, whose points run from
    // `start` to `n`: the first point holds the level the step came from; the
    // column keeps at most three more (the lowest and highest level met and the
    // latest), which draw the same vertical as every level joined in turn.
    std::size_t addToColumn(std::size_t start, std::size_t n, std::int32_t y) {
        const std::int32_t x = mPoints[n - 1].x;
        if (n - start < 4) {
            mPoints[n] = PixelPoint{x, y};
            return n + 1;
        }
        std::int32_t low = y;
        std::int32_t high = y;
        for (std::size_t k = start + 1; k < n; ++k) {
            low = std::min(low, mPoints[k].y);
            high = std::max(high, mPoints[k].y);
        }
        mPoints[start + 1] = PixelPoint{x, low};
        mPoints[start + 2] = PixelPoint{x, high};
        mPoints[start + 3] = PixelPoint{x, y};
        return start + 4;
    }

    Counts* mRow;
    ObdSlot* mAnswers;
    std::int16_t* mAt;
    PixelPoint* mPoints;
    std::int32_t mLeft;
    Counts mCounts;
};

// The definitions of the eight rows, as a recording file's header stores them;
// an automatic row's ends are those it is shown with.
std::array<ObdPanelDefinition, kObdRows> obdPanelsOf(std::span<const OBDChannel, kObdRows> rows);
// Gives each row its stored definition, active when it has a PID, inactive
// otherwise (also when it was active before). Returns the active count.
std::size_t applyObdPanels(std::span<const ObdPanelDefinition, kObdRows> panels, std::span<OBDChannel, kObdRows> rows);

inline void OBDChannel::addPositioned(const ObdSlot& answer, std::int32_t column, std::int32_t y) {
    Writer writer(*this);
    writer.add(answer, column, y);
    writer.finish();
}

}  // namespace kvx
