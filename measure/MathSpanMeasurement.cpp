#include "measure/MathSpanMeasurement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "acquisition/MathColumn.h"
#include "measure/QuantityFinish.h"
#include "types/SampleBlock.h"

namespace kvx::measure {
namespace {

// A stored value in steps of the converter from 0 V (its x10 flag left to the probe's gain).
std::int32_t rawUnits(std::uint16_t stored) { return static_cast<std::int32_t>(stored & 0x7FFF) - kStoredZero; }

// The largest magnitude a source took, from its raw extremes through its probe.
double largest(const std::int32_t (&raw)[2], double gain, double offset) {
    return std::max(std::abs(raw[0] * kVoltsPerUnit * gain + offset), std::abs(raw[1] * kVoltsPerUnit * gain + offset));
}

}  // namespace

template <typename Visit>
void MathSpanMeasurement::forEachRow(std::uint64_t stride, Visit visit) const {
    // Row r of the span, r = 0, stride, 2 x stride, ...: its time in sample steps and its samples.
    const std::uint32_t n = mRun.channelCount;
    std::uint64_t block = 0;
    std::uint64_t sample = mRun.firstSample;
    for (std::uint64_t r = 0; r < mRows; r += stride) {
        const SampleBlock& b = mRun.blocks[(mRun.first + static_cast<std::uint32_t>(block)) & mRun.mask];
        visit(static_cast<double>(r), b.samples.data() + sample * n);
        sample += stride;
        if (sample >= mSamplesPerBlock) {
            block += sample / mSamplesPerBlock;
            sample %= mSamplesPerBlock;
        }
    }
}

void MathSpanMeasurement::measure(const BlockRun& run, const MathFill& math, bool edges, bool slopes,
                                  const MathRowBudget& budget, ChannelMeasurement& out) {
    out = ChannelMeasurement{};
    const std::uint32_t n = run.channelCount;
    if (!logger::isValidChannelCount(static_cast<int>(n)) || run.count == 0 || math.sourceA >= n ||
        (usesSourceB(math.operation) && math.sourceB >= n))
        return;
    mRun = run;
    mMath = math;
    mSamplesPerBlock = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const std::uint64_t whole = std::uint64_t{run.count - 1} * mSamplesPerBlock + run.endSample;
    mRows = whole > run.firstSample ? whole - run.firstSample : 0;
    const bool everyRow = budget.rows == 0 || mRows <= budget.rows;
    const std::uint64_t spread = std::max<std::uint64_t>(budget.spreadRows, 1);
    const std::uint64_t stride = everyRow ? 1 : std::max<std::uint64_t>((mRows + spread - 1) / spread, 2);
    if (!levels(stride, out) || !edges) return;
    if (stride > 1) return refuseTiming(Reason::tooSparse, out);
    const double q = quantum();
    if (!(mHigh > mLow && mHigh - mLow >= kMinimumSwingQuanta * q)) return finishWithoutSwing(out);
    mTracker.begin(mLow, mHigh, q, slopes);
    // A row in the band of the one before it between the thresholds changes
    // nothing but the tracker's last value: only a row that leaves it steps.
    double low = std::numeric_limits<double>::infinity();  // empty before the first row
    double high = -low;
    forEachRow(1, [&](double t, const std::uint16_t* row) {
        double v = 0.0;
        if (!mathValue(mMath, row, v)) return;
        if (v >= low && v < high) {
            mTracker.skipTo(t, v);
            return;
        }
        mTracker.step(t, v);
        mTracker.bandAround(low, high);
    });
    finishTiming(mTracker, 2e-6 * n, slopes, false, out);  // a row's step: 2 us per channel
}

bool MathSpanMeasurement::levels(std::uint64_t stride, ChannelMeasurement& out) {
    // Sums of the values less the first one, so that a small swing on a large
    // value keeps its digits in the AC RMS.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    double first = 0.0;
    double sum = 0.0;
    double squares = 0.0;
    std::uint64_t count = 0;
    std::int32_t rawA[2] = {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    std::int32_t rawB[2] = {rawA[0], rawA[1]};
    const bool usesB = usesSourceB(mMath.operation);
    forEachRow(stride, [&](double, const std::uint16_t* row) {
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
    mRawA[0] = rawA[0];
    mRawA[1] = rawA[1];
    mRawB[0] = usesB ? rawB[0] : 0;
    mRawB[1] = usesB ? rawB[1] : 0;
    mLow = low;
    mHigh = high;
    if (count == 0) return false;  // every quantity: noData
    const double rows = static_cast<double>(count);
    const double meanShift = sum / rows;
    const double mean = first + meanShift;
    const double variance = std::max(0.0, squares / rows - meanShift * meanShift);
    finishLevels(low, high, mean, mean * mean + variance, 1.0, out);
    return true;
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
