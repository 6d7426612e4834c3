#pragma once

#include <cstdint>

#include "acquisition/FillRequest.h"
#include "measure/BlockRun.h"
#include "measure/EdgeTracker.h"
#include "measure/Quantity.h"

namespace kvx::measure {

// The live budget of the math channel's rows: a span of at most `rows` rows
// is read row by row; a longer one has its levels from `spreadRows` rows
// spread evenly over it (narrow spikes between them may be missed; fewer than
// `rows`, as each is a read from another place in memory) and its timing
// refused (Reason::tooSparse), since an edge between two rows taken could be
// missed or timed by their spacing: a wrong frequency is worse than none.
struct MathRowBudget {
    std::uint64_t rows = 0;  // 0: every row of any span
    std::uint64_t spreadRows = 0;
};

// Every quantity of the math channel over one span, in its own unit: from the
// math values of the span's sample rows (acquisition/MathColumn.h: the
// sources through their probes), as the block index's extremes and sums give
// no product's or quotient's. Read in two passes, the levels and then the
// edges against thresholds taken from them (EdgeTracker, as a channel's).
// A row without a value (a quotient whose divisor lies within one converter
// step of 0) is left out of the levels, and the edges go from the row before
// it to the row after. A span may come in several runs, in order (a file is
// read a chunk at a time). Allocates nothing; one object is reused from span
// to span.
class MathSpanMeasurement {
public:
    // The levels always, the timing with `edges`, rise and fall times with
    // `slopes` too, of the math channel over rows of N channels.
    void begin(const MathFill& math, std::uint32_t channelCount, bool edges, bool slopes);
    void addLevels(const BlockRun& run);
    // After the last addLevels: whether an edge pass is needed, and its start.
    bool needsEdges() const { return mEdges && mCount > 0 && mStride == 1; }
    void beginEdges();
    void addEdges(const BlockRun& run);
    // noData everywhere when no row of the span has a value or a source is
    // not among the channels.
    void finish(ChannelMeasurement& out) const;

    // The live screen, one run, within `budget`: begin to finish.
    void measure(const BlockRun& run, const MathFill& math, bool edges, bool slopes, const MathRowBudget& budget,
                 ChannelMeasurement& out);

private:
    template <typename Visit>
    void forEachRow(const BlockRun& run, Visit visit) const;
    double quantum() const;

    MathFill mMath;
    std::uint32_t mChannels = 1;
    bool mSources = false;  // both sources among the channels
    bool mEdges = false;
    bool mSlopes = false;
    std::uint64_t mStride = 1;  // rows from one read to the next
    std::uint64_t mTime = 0;    // rows of the runs before, in the pass under way
    // The levels: the value's extremes, its sums less the first value (so
    // that a small swing on a large value keeps its digits in the AC RMS),
    // and the sources' raw extremes (steps of the stored values from 0 V) for
    // the resolution of the value.
    double mLow = 0.0;
    double mHigh = 0.0;
    double mFirst = 0.0;
    double mSum = 0.0;
    double mSquares = 0.0;
    std::uint64_t mCount = 0;
    std::int32_t mRawA[2] = {0, 0};
    std::int32_t mRawB[2] = {0, 0};
    // The edges: whether the swing allows them, and the band of the last row
    // between the thresholds (a row in it steps nothing).
    bool mMeasuring = false;
    double mBandLow = 0.0;
    double mBandHigh = 0.0;
    EdgeTracker mTracker;
};

}  // namespace kvx::measure
