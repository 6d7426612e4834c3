/*
 * Turns samples whose threshold band changed into edges, pulse widths and slope times. begin()
 * must come first, as its thresholds decide which samples reach crossings(). There a step first
 * records the levels it crossed, then may flip the low/high state and take an edge from those
 * records, and last completes a pending rise or fall.
 */
#include "measure/EdgeTracker.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace kvx::measure {

void EdgeTracker::begin(double low, double high, double quantum, bool slopes) {
    *this = EdgeTracker{};
    const double range = high - low;
    const double infinity = std::numeric_limits<double>::infinity();
    // No finite value crosses an infinite level, so without slopes no rise or fall becomes
    // pending. For 0 to 100 with a quantum of 1 the six levels are 10, 40, 49.5, 50.5, 60 and 90.
    mL10 = slopes ? low + 0.1 * range : -infinity;
    mL40 = low + 0.4 * range;
    mBelowMiddle = low + 0.5 * range - 0.5 * quantum;
    mAboveMiddle = low + 0.5 * range + 0.5 * quantum;
    mL60 = low + 0.6 * range;
    mL90 = slopes ? low + 0.9 * range : infinity;
    const double levels[] = {mL10, mL40, mBelowMiddle, mAboveMiddle, mL60, mL90};
    for (std::size_t k = 0; k < mWholeLevels.size(); ++k) {
        const double whole = std::ceil(levels[k]);
        // Saturates before the cast, since converting a double outside the int32 range is
        // undefined; this covers the infinite levels too.
        mWholeLevels[k] = whole <= std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                          : whole >= std::numeric_limits<std::int32_t>::max()
                              ? std::numeric_limits<std::int32_t>::max()
                              : static_cast<std::int32_t>(whole);
    }
}

void EdgeTracker::bandAround(double& low, double& high) const {
    const double levels[] = {mL10, mL40, mBelowMiddle, mAboveMiddle, mL60, mL90};
    const int b = band(mPrevious);
    low = b == 0 ? -std::numeric_limits<double>::infinity() : levels[b - 1];
    high = b == 6 ? std::numeric_limits<double>::infinity() : levels[b];
}

void EdgeTracker::first(double v) {
    // A value from 40 % up to 60 % leaves the state unknown, and crossings() asks again at the
    // next band change.
    if (v >= mL60) mState = State::high;
    else if (v < mL40) mState = State::low;
}

void EdgeTracker::crossings(double t, double v) {
    const double p = mPrevious;
    const Step step{mPreviousTime, t - mPreviousTime, p, v};
    // The level crossings between the two samples.
    bool up90 = false;
    bool down10 = false;
    if (v > p) {
        if (p < mL10 && v >= mL10) {
            mUp10 = step;
            mUp10Valid = true;
        }
        if (p < mBelowMiddle && v >= mBelowMiddle) mUpBelow.at(step);
        if (p < mAboveMiddle && v >= mAboveMiddle) mUpAbove.at(step);
        up90 = p < mL90 && v >= mL90;
    } else {
        if (p >= mL90 && v < mL90) {
            mDown90 = step;
            mDown90Valid = true;
        }
        if (p >= mAboveMiddle && v < mAboveMiddle) mDownAbove.at(step);
        if (p >= mBelowMiddle && v < mBelowMiddle) mDownBelow.at(step);
        down10 = p >= mL10 && v < mL10;
    }
    // A passage through the middle ends where the signal leaves the band on
    // the other side.
    if (v < mL40) mUpBelow.open = mUpAbove.open = false;
    if (v >= mL60) mDownBelow.open = mDownAbove.open = false;

    if (mState == State::low && v >= mL60) {
        // In state low the signal has been below 40 %, so both middle levels have an upward
        // crossing on record. With the levels 49.5 and 50.5, a step from 30 at time 7 to 70 at
        // time 8 crosses them at 7.4875 and 7.5125: the edge is at 7.5.
        const double edge = 0.5 * (mUpBelow.middle(mBelowMiddle) + mUpAbove.middle(mAboveMiddle));
        if (mRising == 0) mFirstRise = edge;
        if (mFalling > 0) {
            mNegativeWidthSum += edge - mLastFall;
            ++mNegativeWidths;
        }
        mLastRise = edge;
        ++mRising;
        mRisePending = mUp10Valid;
        mRiseStart = mUp10Valid ? mUp10.at(mL10) : 0.0;
        mFallPending = false;
        mDown90Valid = false;
        mState = State::high;
    } else if (mState == State::high && v < mL40) {
        const double edge = 0.5 * (mDownBelow.middle(mBelowMiddle) + mDownAbove.middle(mAboveMiddle));
        if (mFalling == 0) mFirstFall = edge;
        if (mRising > 0) {
            mPositiveWidthSum += edge - mLastRise;
            ++mPositiveWidths;
        }
        mLastFall = edge;
        ++mFalling;
        mFallPending = mDown90Valid;
        mFallStart = mDown90Valid ? mDown90.at(mL90) : 0.0;
        mRisePending = false;
        mUp10Valid = false;
        mState = State::low;
    } else if (mState == State::unknown) {
        first(v);
    }

    // Comes after the edge so that one step can both start and complete a rise: with levels 10 and
    // 90, a step from 5 to 95 gives 80/90 of its length.
    if (mRisePending && up90 && mState == State::high) {
        mRiseSum += step.at(mL90) - mRiseStart;
        ++mRises;
        mRisePending = false;
    }
    if (mFallPending && down10 && mState == State::low) {
        mFallSum += step.at(mL10) - mFallStart;
        ++mFalls;
        mFallPending = false;
    }
}

}  // namespace kvx::measure
