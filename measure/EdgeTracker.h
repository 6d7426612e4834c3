#pragma once

#include <cstdint>

namespace kvx::measure {

// The edges of one channel, followed sample by sample. An edge is a move from
// below 40 % of the signal's range to 60 % or above (rising) or back (falling):
// a threshold at the middle with a hysteresis of a fifth of the range, so that
// noise on a level makes no edge. Its time is where the signal crossed the
// middle, interpolated between the two samples around each crossing. Stored
// values are steps of one quantum, and a slow slope is a staircase of them
// that crosses a level on a stair's edge, so the middle is taken as the two
// levels half a quantum below and above it, each crossed exactly, and the edge
// halfway between; noise that crosses them several times on the way through
// the band puts it halfway between the first and the last crossing. A rise
// time runs from the last crossing of 10 % before the edge to the first of
// 90 % after it (a fall time the other way round). Times are in sample steps
// from the span's start; values in any linear unit, levels in the same.
class EdgeTracker {
public:
    // The thresholds of a signal between `low` and `high` whose values are
    // multiples of `quantum` (high - low at least 16 quanta).
    void begin(double low, double high, double quantum);

    // Which band between the thresholds a value lies in (0 .. 6): a run of
    // samples whose band equals that of the sample before it changes
    // nothing, so it need not be read.
    int band(double v) const {
        return (v >= mL10) + (v >= mL40) + (v >= mBelowMiddle) + (v >= mAboveMiddle) + (v >= mL60) + (v >= mL90);
    }
    bool hasPrevious() const { return mHasPrevious; }
    double previous() const { return mPrevious; }
    // A skipped run ended at time t with value v (in the previous value's band).
    void skipTo(double t, double v) {
        mPrevious = v;
        mPreviousTime = t;
    }

    void step(double t, double v) {
        if (mHasPrevious && band(v) != band(mPrevious)) crossings(t, v);
        else if (!mHasPrevious) first(v);
        mPrevious = v;
        mPreviousTime = t;
        mHasPrevious = true;
    }

    // The results, in sample steps.
    std::uint64_t rising() const { return mRising; }
    std::uint64_t falling() const { return mFalling; }
    double firstRise() const { return mFirstRise; }
    double lastRise() const { return mLastRise; }
    double firstFall() const { return mFirstFall; }
    double lastFall() const { return mLastFall; }
    std::uint64_t positiveWidths() const { return mPositiveWidths; }
    double positiveWidthSum() const { return mPositiveWidthSum; }
    std::uint64_t negativeWidths() const { return mNegativeWidths; }
    double negativeWidthSum() const { return mNegativeWidthSum; }
    std::uint64_t rises() const { return mRises; }
    double riseSum() const { return mRiseSum; }
    std::uint64_t falls() const { return mFalls; }
    double fallSum() const { return mFallSum; }

private:
    enum class State : std::uint8_t { unknown, low, high };

    // The crossings of one level in one direction since the signal last left
    // the band on the other side: the first and the last.
    struct Passage {
        double first = 0.0;
        double last = 0.0;
        bool open = false;
        void at(double t) {
            if (!open) first = t;
            last = t;
            open = true;
        }
        double middle() const { return 0.5 * (first + last); }
    };

    void first(double v);
    void crossings(double t, double v);  // the band changed between the previous sample and v
    double crossing(double level, double t, double v) const {
        return mPreviousTime + (t - mPreviousTime) * (level - mPrevious) / (v - mPrevious);
    }

    double mL10 = 0, mL40 = 0, mBelowMiddle = 0, mAboveMiddle = 0, mL60 = 0, mL90 = 0;
    State mState = State::unknown;
    bool mHasPrevious = false;
    double mPrevious = 0.0;
    double mPreviousTime = 0.0;

    // The crossings that an edge takes its times from. A 10 % crossing counts
    // for a rise only when the signal was below 10 % since the last fall.
    Passage mUpBelow, mUpAbove, mDownBelow, mDownAbove;
    double mUp10 = 0, mDown90 = 0;
    bool mUp10Valid = false, mDown90Valid = false;
    bool mRisePending = false, mFallPending = false;
    double mRiseStart = 0, mFallStart = 0;

    std::uint64_t mRising = 0, mFalling = 0;
    double mFirstRise = 0, mLastRise = 0, mFirstFall = 0, mLastFall = 0;
    std::uint64_t mPositiveWidths = 0, mNegativeWidths = 0, mRises = 0, mFalls = 0;
    double mPositiveWidthSum = 0, mNegativeWidthSum = 0, mRiseSum = 0, mFallSum = 0;
};

}  // namespace kvx::measure
