#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace kvx::measure {

// Below this range (in quanta of the values) a signal has no edges: it is a
// level with noise on it.
inline constexpr double kMinimumSwingQuanta = 16;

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
    // multiples of `quantum` (high - low at least 16 quanta). Without
    // `slopes` the 10 and 90 % levels are left out: no rise or fall times,
    // and noise around them costs nothing.
    void begin(double low, double high, double quantum, bool slopes);

    // Which band between the thresholds a value lies in (0 .. 6): a run of
    // samples whose band equals that of the sample before it changes
    // nothing, so it need not be read.
    int band(double v) const {
        return (v >= mL10) + (v >= mL40) + (v >= mBelowMiddle) + (v >= mAboveMiddle) + (v >= mL60) + (v >= mL90);
    }
    // The same for a whole number, by whole-number comparisons (v >= level
    // exactly when v >= ceil(level)): the test every sample read makes.
    int band(std::int32_t v) const {
        int b = 0;
        for (std::int32_t level : mWholeLevels) b += v >= level;
        return b;
    }
    // The band of the last value: low <= v < high (infinite at the ends).
    void bandAround(double& low, double& high) const;
    // The same in whole numbers (the lowest and highest int32 at the ends):
    // a value v is in it exactly when low <= v < high.
    void wholeBandAround(std::int32_t& low, std::int32_t& high) const {
        low = mPreviousBand == 0 ? std::numeric_limits<std::int32_t>::min() : mWholeLevels[mPreviousBand - 1];
        high = mPreviousBand == 6 ? std::numeric_limits<std::int32_t>::max() : mWholeLevels[mPreviousBand];
    }
    // A skipped run ended at time t with value v (in the previous value's band).
    void skipTo(double t, double v) {
        mPrevious = v;
        mPreviousTime = t;
    }

    // A value at time t: a whole number of the stored values' steps (the
    // channels), or any double (the math channel's computed values).
    template <typename V>
    void step(double t, V v) {
        const int b = band(v);
        if (mHasPrevious && b != mPreviousBand) crossings(t, v);
        else if (!mHasPrevious) first(v);
        mPrevious = v;
        mPreviousBand = b;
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

    // Two samples between which a level was crossed; the time of the crossing
    // is interpolated only when an edge takes it (noise on a slope crosses a
    // level far more often than edges are found).
    struct Step {
        double time = 0.0;  // of the first sample
        double length = 0.0;
        double from = 0.0;
        double to = 0.0;
        double at(double level) const { return time + length * (level - from) / (to - from); }
    };
    // The crossings of one level in one direction since the signal last left
    // the band on the other side: the first and the last.
    struct Passage {
        Step first;
        Step last;
        bool open = false;
        void at(const Step& step) {
            if (!open) first = step;
            last = step;
            open = true;
        }
        double middle(double level) const { return 0.5 * (first.at(level) + last.at(level)); }
    };

    void first(double v);
    void crossings(double t, double v);  // the band changed between the previous sample and v

    double mL10 = 0, mL40 = 0, mBelowMiddle = 0, mAboveMiddle = 0, mL60 = 0, mL90 = 0;
    std::array<std::int32_t, 6> mWholeLevels{};  // their ceilings, saturated
    State mState = State::unknown;
    bool mHasPrevious = false;
    double mPrevious = 0.0;
    int mPreviousBand = 0;  // band(mPrevious); a skipped run keeps it
    double mPreviousTime = 0.0;

    // The crossings that an edge takes its times from. A 10 % crossing counts
    // for a rise only when the signal was below 10 % since the last fall.
    Passage mUpBelow, mUpAbove, mDownBelow, mDownAbove;
    Step mUp10, mDown90;
    bool mUp10Valid = false, mDown90Valid = false;
    bool mRisePending = false, mFallPending = false;
    double mRiseStart = 0, mFallStart = 0;

    std::uint64_t mRising = 0, mFalling = 0;
    double mFirstRise = 0, mLastRise = 0, mFirstFall = 0, mLastFall = 0;
    std::uint64_t mPositiveWidths = 0, mNegativeWidths = 0, mRises = 0, mFalls = 0;
    double mPositiveWidthSum = 0, mNegativeWidthSum = 0, mRiseSum = 0, mFallSum = 0;
};

}  // namespace kvx::measure
