#include "measure/EdgeTracker.h"

namespace kvx::measure {

void EdgeTracker::begin(double low, double high, double quantum) {
    *this = EdgeTracker{};
    const double range = high - low;
    mL10 = low + 0.1 * range;
    mL40 = low + 0.4 * range;
    mBelowMiddle = low + 0.5 * range - 0.5 * quantum;
    mAboveMiddle = low + 0.5 * range + 0.5 * quantum;
    mL60 = low + 0.6 * range;
    mL90 = low + 0.9 * range;
}

void EdgeTracker::first(double v) {
    if (v >= mL60) mState = State::high;
    else if (v < mL40) mState = State::low;
}

void EdgeTracker::crossings(double t, double v) {
    const double p = mPrevious;
    // The level crossings between the two samples.
    bool up90 = false;
    bool down10 = false;
    double up90At = 0.0;
    double down10At = 0.0;
    if (v > p) {
        if (p < mL10 && v >= mL10) {
            mUp10 = crossing(mL10, t, v);
            mUp10Valid = true;
        }
        if (p < mBelowMiddle && v >= mBelowMiddle) mUpBelow.at(crossing(mBelowMiddle, t, v));
        if (p < mAboveMiddle && v >= mAboveMiddle) mUpAbove.at(crossing(mAboveMiddle, t, v));
        if (p < mL90 && v >= mL90) {
            up90 = true;
            up90At = crossing(mL90, t, v);
        }
    } else {
        if (p >= mL90 && v < mL90) {
            mDown90 = crossing(mL90, t, v);
            mDown90Valid = true;
        }
        if (p >= mAboveMiddle && v < mAboveMiddle) mDownAbove.at(crossing(mAboveMiddle, t, v));
        if (p >= mBelowMiddle && v < mBelowMiddle) mDownBelow.at(crossing(mBelowMiddle, t, v));
        if (p >= mL10 && v < mL10) {
            down10 = true;
            down10At = crossing(mL10, t, v);
        }
    }
    // A passage through the middle ends where the signal leaves the band on
    // the other side.
    if (v < mL40) mUpBelow.open = mUpAbove.open = false;
    if (v >= mL60) mDownBelow.open = mDownAbove.open = false;

    if (mState == State::low && v >= mL60) {
        const double edge = 0.5 * (mUpBelow.middle() + mUpAbove.middle());
        if (mRising == 0) mFirstRise = edge;
        if (mFalling > 0) {
            mNegativeWidthSum += edge - mLastFall;
            ++mNegativeWidths;
        }
        mLastRise = edge;
        ++mRising;
        mRisePending = mUp10Valid;
        mRiseStart = mUp10;
        mFallPending = false;
        mDown90Valid = false;
        mState = State::high;
    } else if (mState == State::high && v < mL40) {
        const double edge = 0.5 * (mDownBelow.middle() + mDownAbove.middle());
        if (mFalling == 0) mFirstFall = edge;
        if (mRising > 0) {
            mPositiveWidthSum += edge - mLastRise;
            ++mPositiveWidths;
        }
        mLastFall = edge;
        ++mFalling;
        mFallPending = mDown90Valid;
        mFallStart = mDown90;
        mRisePending = false;
        mUp10Valid = false;
        mState = State::low;
    } else if (mState == State::unknown) {
        first(v);
    }

    if (mRisePending && up90 && mState == State::high) {
        mRiseSum += up90At - mRiseStart;
        ++mRises;
        mRisePending = false;
    }
    if (mFallPending && down10 && mState == State::low) {
        mFallSum += down10At - mFallStart;
        ++mFalls;
        mFallPending = false;
    }
}

}  // namespace kvx::measure
