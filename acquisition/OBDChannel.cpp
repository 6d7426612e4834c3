/*
 * Keeps a row's answers and step-graph points in two sides, one filled while the other is drawn. A
 * fill runs beginFill, adds its answers, lets fitAutomaticRange place them again if their values
 * call for other ends, and then publishes. The ends are stored per side, so a drawn trace keeps
 * the range it was placed with.
 */
#include "acquisition/OBDChannel.h"

#include <algorithm>

namespace kvx {

OBDChannel::OBDChannel() : mTraces(std::make_unique<std::array<Trace, 2>>()) {}

ObdSlot OBDChannel::Trace::entryAt(const Counts& counts, std::int32_t column) const {
    if (column < 0 || column >= counts.historyLength) return ObdSlot{};
    // The last answer that begins at or before the column.
    const auto first = at.begin();
    const auto last = first + counts.answerCount;
    // Finds the first answer that begins after the column; the one before it applies. With at =
    // {0, 5, 9}, column 7 stops at the 9 and yields answer 1. As at[0] is 0, a column that passed
    // the check above has an answer before that point.
    const auto after = std::upper_bound(first, last, column);
    return answers[static_cast<std::size_t>(after - first - 1)];
}

void OBDChannel::resetDefinition() {
    mDefinition.reset();
    mActive = false;
    mRangeMode = ObdRangeMode::Catalogue;
}

void OBDChannel::beginFill(const ObdRowRange& range) {
    clearHistory();
    const bool automatic = range.mode == ObdRangeMode::Automatic;
    // Only consecutive automatic fills keep the fitted ends; the first automatic fill after
    // another mode starts from the request's.
    if (!automatic || !mAutomaticValid) mAutomatic = ObdRowRange{range.mode, range.lower, range.upper};
    mAutomaticValid = automatic;
    mFillDefinition = mDefinition;
    mFillDefinition.lowerEnd = mAutomatic.lower;
    mFillDefinition.upperEnd = mAutomatic.upper;
    mFillEnds = true;
    mEnds[mWork] = mAutomatic;
}

void OBDChannel::fitAutomaticRange() {
    if (!mFillEnds || !mAutomaticValid || mValueReader == nullptr) return;
    Counts& counts = mCounts[mWork];
    const Trace& trace = work();
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (std::int32_t k = 0; k < counts.answerCount; ++k) {
        const ObdSlot& answer = trace.answers[static_cast<std::size_t>(k)];
        if (answer.pid == 0) continue;  // the columns before the first answer
        const double v = mValueReader(mFillDefinition, answer);
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    if (!any) return;
    const ObdRowRange fitted = automaticRange(low, high);
    if (fitted.lower == mAutomatic.lower && fitted.upper == mAutomatic.upper) return;
    mAutomatic = fitted;
    mFillDefinition.lowerEnd = fitted.lower;
    mFillDefinition.upperEnd = fitted.upper;
    mEnds[mWork] = fitted;
    // The remembered y belongs to the old ends and would otherwise be returned for equal data
    // bytes.
    mLast.valid = false;
    // Added again in their order at the columns they began: the writer gives
    // each the column it had, so only the y of the points change.
    const Counts before = counts;
    counts = Counts{};
    Writer writer(*this);
    for (std::int32_t k = 0; k < before.answerCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Copied out because the writer refills the same arrays: entry k is read before it is
        // overwritten. A skipped leading blank is written again by the writer, so the indices stay
        // aligned.
        const ObdSlot answer = trace.answers[i];
        if (answer.pid == 0) continue;
        writer.add(answer, trace.at[i], positionOf(answer));
    }
    writer.finish();
}

void OBDChannel::clearHistory() {
    // Resetting the counts is enough: entryAt gives a zero slot for a column at or past the
    // history length, whatever the arrays still hold.
    mCounts[mWork] = Counts{};
    // Definition and rectangles may have changed since the last fill.
    mLast.valid = false;
    mFillEnds = false;
    mEnds[mWork] = ObdRowRange{mRangeMode, mDefinition.lowerEnd, mDefinition.upperEnd};
}

void OBDChannel::clear() {
    mCounts[shownSide()] = Counts{};
    resetDefinition();
}

void OBDChannel::publish() {
    // Pairs with the acquire load in shownSide(), so a reader that sees the new index also sees
    // the finished trace. The flip comes after it: from 0, side 0 is shown and side 1 is filled
    // next.
    mShown.store(mWork, std::memory_order_release);
    mWork = 1 - mWork;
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
    const std::int32_t y = mDecoder ? mDecoder(fillDefinition(), answer, mInner) : mInner.bottom;
    mLast = LastPosition{answer.data, y, true};
    return y;
}

std::array<ObdPanelDefinition, kObdRows> obdPanelsOf(std::span<const OBDChannel, kObdRows> rows) {
    std::array<ObdPanelDefinition, kObdRows> panels;
    for (std::size_t k = 0; k < panels.size(); ++k) {
        panels[k] = rows[k].definition();
        // In the other modes the copied definition already holds the ends in use.
        if (rows[k].rangeMode() != ObdRangeMode::Automatic) continue;
        const ObdRowRange shown = rows[k].shownRange();
        panels[k].lowerEnd = shown.lower;
        panels[k].upperEnd = shown.upper;
    }
    return panels;
}

std::size_t applyObdPanels(std::span<const ObdPanelDefinition, kObdRows> panels, std::span<OBDChannel, kObdRows> rows) {
    std::size_t active = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k].definition() = panels[k];
        rows[k].setActive(panels[k].pid != 0);
        active += panels[k].pid != 0 ? 1 : 0;
    }
    return active;
}

}  // namespace kvx
