#include "obd/OBDChannel.h"

#include <algorithm>

namespace kvx {

OBDChannel::OBDChannel() : mTraces(std::make_unique<std::array<Trace, 2>>()) {}

void OBDChannel::Trace::clear() {
    // Only entries that were written can be non-zero; the fill clears every row
    // before every fill, so this stays cheap.
    std::fill_n(history.begin(), writtenEntries, ObdSlot{});
    writtenEntries = 0;
    historyLength = 0;
    pointCount = 0;
}

void OBDChannel::resetDefinition() {
    mDefinition.reset();
    mActive = false;
}

void OBDChannel::clearHistory() {
    work().clear();
    // Definition and rectangles may have changed since the last fill.
    mLast.valid = false;
}

void OBDChannel::clear() {
    (*mTraces)[mShown.load(std::memory_order_acquire)].clear();
    resetDefinition();
}

void OBDChannel::publish() {
    mShown.store(mWork, std::memory_order_release);
    mWork = 1 - mWork;
}

ObdDecodedValue OBDChannel::cursorValue() const {
    const std::int32_t index = mValueColumn - 1;
    if (index < 0 || index >= static_cast<std::int32_t>(kHistoryEntries)) return ObdDecodedValue{};
    const ObdSlot& entry = shown().history[static_cast<std::size_t>(index)];
    if (entry.pid == 0) return ObdDecodedValue{};
    return obdvalue::decode(mDefinition.pid, mDefinition.valueIndex, entry.data);
}

void OBDChannel::setRectangles(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner) {
    mRow = row;
    mLabel = label;
    mGraph = graph;
    mInner = inner;
}

void OBDChannel::setRectanglesColourActive(const Rect& row, const Rect& label, const Rect& graph, const Rect& inner,
                                           std::uint32_t colour, bool active) {
    setRectangles(row, label, graph, inner);
    mColour = colour;
    mActive = active;
}

std::int32_t OBDChannel::positionOf(const ObdSlot& answer) {
    // Byte by byte: a library compare of four bytes would cost a call per answer.
    const auto& d = answer.data;
    if (mLast.valid && mLast.data[0] == d[0] && mLast.data[1] == d[1] && mLast.data[2] == d[2] &&
        mLast.data[3] == d[3])
        return mLast.y;
    // Without the catalogue's decoding the value sits on the row's time axis.
    const std::int32_t y = mDecoder ? mDecoder(mDefinition, answer, mInner) : mInner.bottom;
    mLast = LastPosition{answer.data, y, true};
    return y;
}

void OBDChannel::addOwnSample(const ObdSlot& answer, std::int32_t column) {
    if (column < 0 || column >= static_cast<std::int32_t>(kHistoryEntries)) return;
    Trace& t = work();
    std::int32_t written = 0;
    if (column == 0) {
        t.history[0] = answer;
        t.historyLength = 0;
        t.pointCount = 0;
    } else {
        if (t.historyLength == 0) {
            t.history[0] = ObdSlot{};
            t.historyLength = 1;
        }
        if (t.historyLength >= static_cast<std::int32_t>(kHistoryEntries)) return;
        if (t.historyLength < column) {
            // Every column up to the new one repeats the latest earlier answer:
            // one fill from a copy, not a chain of copies that each wait for the last.
            const ObdSlot latest = t.history[static_cast<std::size_t>(t.historyLength - 1)];
            std::fill(t.history.begin() + t.historyLength, t.history.begin() + column, latest);
            t.historyLength = column;
        }
        written = t.historyLength;
        t.history[written] = answer;
    }
    const std::int32_t y = positionOf(t.history[written]);
    const std::int32_t x = mInner.left + column + 1;
    // At most two points per history entry, so the points never run out.
    if (t.pointCount > 0) {
        t.points[t.pointCount] = PixelPoint{x, t.points[t.pointCount - 1].y};
        ++t.pointCount;
    }
    t.points[t.pointCount] = PixelPoint{x, y};
    ++t.pointCount;
    ++t.historyLength;
    t.writtenEntries = std::max(t.writtenEntries, t.historyLength);
}

}  // namespace kvx
