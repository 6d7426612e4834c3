#include "obd/OBDChannel.h"

#include <algorithm>

namespace kvx {

OBDChannel::OBDChannel()
    : mHistory(std::make_unique<std::array<ObdSlot, kHistoryEntries>>()),
      mPoints(std::make_unique<std::array<PixelPoint, kMaxPoints>>()) {}

void OBDChannel::resetDefinition() {
    mDefinition.reset();
    mActive = false;
}

void OBDChannel::clearHistory() {
    // Only entries that were written can be non-zero; the fill clears every row
    // before every fill, so this stays cheap.
    std::fill_n(mHistory->begin(), mWrittenEntries, ObdSlot{});
    mWrittenEntries = 0;
    mHistoryLength = 0;
    mPointCount = 0;
}

void OBDChannel::clear() {
    clearHistory();
    resetDefinition();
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

std::int32_t OBDChannel::positionOf(const ObdSlot& answer) const {
    // Without the catalogue's decoding the value sits on the row's time axis.
    return mDecoder ? mDecoder(mDefinition, answer, mInner) : mInner.bottom;
}

void OBDChannel::addSample(const ObdSlot& answer, std::int32_t column) {
    if (answer.pid == 0 || answer.pid != mDefinition.pid) return;
    if (column < 0 || column >= static_cast<std::int32_t>(kHistoryEntries)) return;
    auto& history = *mHistory;
    std::int32_t written = 0;
    if (column == 0) {
        history[0] = answer;
        mHistoryLength = 0;
        mPointCount = 0;
    } else {
        if (mHistoryLength == 0) {
            history[0] = ObdSlot{};
            mHistoryLength = 1;
        }
        if (mHistoryLength >= static_cast<std::int32_t>(kHistoryEntries)) return;
        while (mHistoryLength < column) {
            history[mHistoryLength] = history[mHistoryLength - 1];
            ++mHistoryLength;
        }
        written = mHistoryLength;
        history[written] = answer;
    }
    const std::int32_t y = positionOf(history[written]);
    const std::int32_t x = mInner.left + column + 1;
    auto& points = *mPoints;
    if (mPointCount > 0 && mPointCount < static_cast<std::int32_t>(kMaxPoints)) {
        points[mPointCount] = PixelPoint{x, points[mPointCount - 1].y};
        ++mPointCount;
    }
    if (mPointCount < static_cast<std::int32_t>(kMaxPoints)) {
        points[mPointCount] = PixelPoint{x, y};
        ++mPointCount;
    }
    ++mHistoryLength;
    mWrittenEntries = std::max(mWrittenEntries, mHistoryLength);
}

}  // namespace kvx
