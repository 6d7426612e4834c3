#include "measure/MathSpanMeasurement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "acquisition/MathColumn.h"
#include "measure/QuantityFinish.h"
#include "types/SampleBlock.h"

namespace kvx::measure {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A stored value in steps of the converter from 0 V (its x10 flag left to the probe's gain).
std::int32_t rawUnits(std::uint16_t stored) { return static_cast<std::int32_t>(stored & 0x7FFF) - kStoredZero; }

// The largest magnitude a source took, from its raw extremes through its probe.
double largest(const std::int32_t (&raw)[2], double gain, double offset) {
    return std::max(std::abs(raw[0] * kVoltsPerUnit * gain + offset), std::abs(raw[1] * kVoltsPerUnit * gain + offset));
}

std::uint64_t rowsOf(const BlockRun& run, std::uint32_t samplesPerBlock) {
    if (run.count == 0) return 0;
    const std::uint64_t whole = std::uint64_t{run.count - 1} * samplesPerBlock + run.endSample;
    return whole > run.firstSample ? whole - run.firstSample : 0;
}

std::uint32_t samplesPerBlock(std::uint32_t n) { return static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n; }

}  // namespace

template <typename Visit>
void MathSpanMeasurement::forEachRow(const BlockRun& run, Visit visit) const {
    // Row r of the run, r = 0, stride, 2 x stride, ...: its time in rows from
    // the span's start and its samples.
    const std::uint32_t n = mChannels;
    const std::uint32_t spb = samplesPerBlock(n);
    const std::uint64_t rows = rowsOf(run, spb);
    std::uint64_t block = 0;
    std::uint64_t sample = run.firstSample;
    for (std::uint64_t r = 0; r < rows; r += mStride) {
        const SampleBlock& b = run.blocks[(run.first + static_cast<std::uint32_t>(block)) & run.mask];
        visit(static_cast<double>(mTime + r), b.samples.data() + sample * n);
        sample += mStride;
        if (sample >= spb) {
            block += sample / spb;
            sample %= spb;
        }
    }
}

void MathSpanMeasurement::begin(const MathFill& math, std::uint32_t channelCount, bool edges, bool slopes) {
    mMath = math;
    mChannels = logger::isValidChannelCount(static_cast<int>(channelCount)) ? channelCount : 1;
    mSources = math.sourceA < mChannels && (!usesSourceB(math.operation) || math.sourceB < mChannels);
    mEdges = edges;
    mSlopes = edges && slopes;
    mStride = 1;
    mTime = 0;
    mLow = kInfinity;
    mHigh = -kInfinity;
    mFirst = mSum = mSquares = 0.0;
    mCount = 0;
    mRawA[0] = mRawB[0] = std::numeric_limits<std::int32_t>::max();
    mRawA[1] = mRawB[1] = std::numeric_limits<std::int32_t>::min();
    mMeasuring = false;
}

void MathSpanMeasurement::addLevels(const BlockRun& run) {
    if (!mSources) return;
    double low = mLow;
    double high = mHigh;
    double first = mFirst;
    double sum = mSum;
    double squares = mSquares;
    std::uint64_t count = mCount;
    std::int32_t rawA[2] = {mRawA[0], mRawA[1]};
    std::int32_t rawB[2] = {mRawB[0], mRawB[1]};
    const bool usesB = usesSourceB(mMath.operation);
    forEachRow(run, [&](double, const std::uint16_t* row) {
        const std::int32_t a = rawUnits(row[mMath.sourceA]);
        rawA[0] = std::min(rawA[0], a);
        rawA[1] = std::max(rawA[1], a);
        if (usesB) {
            const std::int32_t b = rawUnits(row[mMath.sourceB]);
            rawB[0] = std::min(rawB[0], b);
            rawB[1] = std::max(rawB[1], b);
        }
        double v = 0.0;
        if (!mathValue(mMath, row, v)) return;
        if (count == 0) first = v;
        const double d = v - first;
        low = std::min(low, v);
        high = std::max(high, v);
        sum += d;
        squares += d * d;
        ++count;
    });
    mLow = low;
    mHigh = high;
    mFirst = first;
    mSum = sum;
    mSquares = squares;
    mCount = count;
    mRawA[0] = rawA[0];
    mRawA[1] = rawA[1];
    mRawB[0] = usesB ? rawB[0] : 0;
    mRawB[1] = usesB ? rawB[1] : 0;
    mTime += rowsOf(run, samplesPerBlock(mChannels));
}

void MathSpanMeasurement::beginEdges() {
    mTime = 0;
    const double q = quantum();
    mMeasuring = needsEdges() && mHigh > mLow && mHigh - mLow >= kMinimumSwingQuanta * q;
    if (mMeasuring) mTracker.begin(mLow, mHigh, q, mSlopes);
    mBandLow = kInfinity;  // empty before the first row
    mBandHigh = -kInfinity;
}

void MathSpanMeasurement::addEdges(const BlockRun& run) {
    if (mMeasuring) {
        // A row in the band of the one before it between the thresholds changes
        // nothing but the tracker's last value: only a row that leaves it steps.
        double low = mBandLow;
        double high = mBandHigh;
        forEachRow(run, [&](double t, const std::uint16_t* row) {
            double v = 0.0;
            if (!mathValue(mMath, row, v)) return;
            if (v >= low && v < high) {
                mTracker.skipTo(t, v);
                return;
            }
            mTracker.step(t, v);
            mTracker.bandAround(low, high);
        });
        mBandLow = low;
        mBandHigh = high;
    }
    mTime += rowsOf(run, samplesPerBlock(mChannels));
}

void MathSpanMeasurement::finish(ChannelMeasurement& out) const {
    out = ChannelMeasurement{};
    if (mCount == 0) return;  // every quantity: noData
    const double rows = static_cast<double>(mCount);
    const double meanShift = mSum / rows;
    const double mean = mFirst + meanShift;
    const double variance = std::max(0.0, mSquares / rows - meanShift * meanShift);
    finishLevels(mLow, mHigh, mean, mean * mean + variance, 1.0, out);
    if (!mEdges) return;
    if (mStride > 1) return refuseTiming(Reason::tooSparse, out);
    if (!mMeasuring) return finishWithoutSwing(out);
    finishTiming(mTracker, 2e-6 * mChannels, mSlopes, false, out);  // a row's step: 2 us per channel
}

void MathSpanMeasurement::measure(const BlockRun& run, const MathFill& math, bool edges, bool slopes,
                                  const MathRowBudget& budget, ChannelMeasurement& out) {
    begin(math, run.channelCount, edges, slopes);
    const std::uint64_t rows = rowsOf(run, samplesPerBlock(mChannels));
    if (budget.rows != 0 && rows > budget.rows) {
        const std::uint64_t spread = std::max<std::uint64_t>(budget.spreadRows, 1);
        mStride = std::max<std::uint64_t>((rows + spread - 1) / spread, 2);
    }
    addLevels(run);
    if (needsEdges()) {
        beginEdges();
        addEdges(run);
    }
    finish(out);
}

double MathSpanMeasurement::quantum() const {
    // One converter step of a source, carried through the operation: the
    // smallest change of the value that is more than rounding. The edges ask
    // for a swing of many of them (noise on a level makes none) and take the
    // middle as the two levels half of one around it, as for a channel. A
    // product's step grows with the other factor, taken at its largest (the
    // coarsest, so that noise on a level never passes); a quotient's shrinks
    // with the divisor, taken at its largest (the finest: the rows near 0,
    // which have no value, do not decide).
    const double stepA = std::abs(mMath.gainA) * kVoltsPerUnit;
    const double stepB = std::abs(mMath.gainB) * kVoltsPerUnit;
    const double a = largest(mRawA, mMath.gainA, mMath.offsetA);
    const double b = largest(mRawB, mMath.gainB, mMath.offsetB);
    switch (mMath.operation) {
    case MathOperation::Sum:
    case MathOperation::Difference: return stepA + stepB;
    case MathOperation::Product: return stepA * b + stepB * a;
    case MathOperation::Quotient: return b > 0.0 ? stepA / b + a * stepB / (b * b) : 0.0;
    case MathOperation::Negate:
    case MathOperation::Absolute: return stepA;
    }
    return 0.0;
}

}  // namespace kvx::measure
