#pragma once

#include <cstdint>

#include "acquisition/FillRequest.h"
#include "measure/BlockRun.h"
#include "measure/EdgeTracker.h"
#include "measure/Quantity.h"

namespace kvx::measure {

// Every quantity of the math channel over one span, in its own unit: from the
// math values of the span's sample rows (acquisition/MathColumn.h: the
// sources through their probes), as the block index's extremes and sums give
// no product's or quotient's. Read in two passes, the levels and then the
// edges against thresholds taken from them (EdgeTracker, as a channel's).
// A row without a value (a quotient whose divisor lies within one converter
// step of 0) is left out of the levels, and the edges go from the row before
// it to the row after.
//
// The cost is bounded by a budget of rows: a span of at most `rows` rows is
// read row by row; a longer one has its levels from `spreadRows` rows spread
// evenly over it (narrow spikes between them may be missed; fewer than
// `rows`, as each is a read from another place in memory) and its timing
// refused (Reason::tooSparse), since an edge between two rows taken could be
// missed or timed by their spacing: a wrong frequency is worse than none.
// Allocates nothing; one object is reused from span to span.
struct MathRowBudget {
    std::uint64_t rows = 0;        // 0: every row of any span
    std::uint64_t spreadRows = 0;
};

class MathSpanMeasurement {
public:
    // The span's quantities into `out`: the levels always, the timing with
    // `edges`, rise and fall times with `slopes` too. noData where no row of
    // the span has a value, or a source is not among the run's channels.
    void measure(const BlockRun& run, const MathFill& math, bool edges, bool slopes, const MathRowBudget& budget,
                 ChannelMeasurement& out);

private:
    template <typename Visit>
    void forEachRow(std::uint64_t stride, Visit visit) const;
    bool levels(std::uint64_t stride, ChannelMeasurement& out);
    double quantum() const;

    BlockRun mRun;
    MathFill mMath;
    std::uint64_t mRows = 0;
    std::uint32_t mSamplesPerBlock = 1;
    // The levels pass: the value's extremes, and the sources' raw extremes
    // (steps of the stored values from 0 V) for the resolution of the value.
    double mLow = 0.0;
    double mHigh = 0.0;
    std::int32_t mRawA[2] = {0, 0};
    std::int32_t mRawB[2] = {0, 0};
    EdgeTracker mTracker;
};

}  // namespace kvx::measure
