#include "measure/SpanMeasurement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "measure/QuantityFinish.h"

namespace kvx::measure {
namespace {

std::uint32_t samplesPerBlock(std::uint32_t n) { return static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n; }

// The first of a channel's samples from..to (of N interleaved) outside
// low <= v < high, or `to`. The next few are tested one by one (noise on a
// slope leaves the band within a few samples), then runs of samples at a time
// without a branch (the test vectorises), the run that holds one again one by one.
template <std::uint32_t N>
std::uint32_t firstOutsideOf(const std::uint16_t* samples, std::uint32_t from, std::uint32_t to, std::int32_t low,
                             std::int32_t high) {
    constexpr std::uint32_t kNear = 8;
    constexpr std::uint32_t kRun = 32;
    const auto outside = [&](std::uint32_t i) {
        const std::int32_t v = scaledUnits(samples[std::size_t{i} * N]);
        return (v < low) | (v >= high);
    };
    std::uint32_t i = from;
    for (const std::uint32_t near = std::min(to, from + kNear); i < near; ++i)
        if (outside(i)) return i;
    for (; i + kRun <= to; i += kRun) {
        bool any = false;
        for (std::uint32_t k = 0; k < kRun; ++k) any |= outside(i + k);
        if (any) break;
    }
    for (; i < to; ++i)
        if (outside(i)) return i;
    return to;
}

// The tracker over a channel's samples from..to (of N interleaved), its band
// low..high before and after: a sample in the band of the one before it
// changes nothing but the tracker's last value, so the tracker steps only on
// those that leave it and is told the last of each run that stays.
template <std::uint32_t N>
void trackOf(EdgeTracker& tracker, const std::uint16_t* samples, double start, std::uint32_t from, std::uint32_t to,
             std::int32_t& low, std::int32_t& high) {
    std::uint32_t i = from;
    while (i < to) {
        const std::int32_t v = scaledUnits(samples[std::size_t{i} * N]);
        if (v >= low && v < high) {
            i = firstOutsideOf<N>(samples, i + 1, to, low, high);
            tracker.skipTo(start + (i - 1), scaledUnits(samples[std::size_t{i - 1} * N]));
            continue;
        }
        tracker.step(start + i, v);
        tracker.wholeBandAround(low, high);
        ++i;
    }
}

}  // namespace

void SpanMeasurement::begin(std::uint32_t channelCount, std::uint8_t channels, std::uint8_t edgeChannels,
                            std::uint8_t slopeChannels, std::uint64_t scanBudget) {
    mChannels = logger::isValidChannelCount(static_cast<int>(channelCount)) ? channelCount : 1;
    const auto present = static_cast<std::uint8_t>((1u << mChannels) - 1);
    mMeasured = channels & present;
    mEdgeChannels = edgeChannels & mMeasured;
    mSlopeChannels = slopeChannels & mEdgeChannels;
    const int edgeCount = std::popcount(static_cast<unsigned>(mEdgeChannels));
    mBudget = scanBudget == 0 || edgeCount == 0 ? scanBudget : std::max<std::uint64_t>(scanBudget / edgeCount, 1);
    mEdgeTime = 0;
    for (Levels& levels : mLevels)
        levels = Levels{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0, 0.0, 0,
                        false};
    for (Edges& edges : mEdges) edges.measuring = false;
}

void SpanMeasurement::addLevels(const BlockRun& run) {
    const std::uint32_t spb = samplesPerBlock(mChannels);
    if (!run.index || run.count < 2) {
        for (std::uint32_t k = 0; k < run.count; ++k) {
            const std::uint32_t slot = (run.first + k) & run.mask;
            const std::uint32_t from = k == 0 ? run.firstSample : 0;
            const std::uint32_t to = k + 1 == run.count ? run.endSample : spb;
            if (from < to) levelsOfBlock(run, slot, from, to);
        }
        return;
    }
    // A run of the ring: the blocks between its ends are whole, their levels
    // come from the index alone (the ends' samples are added in order).
    std::uint32_t begin = 0;
    std::uint32_t end = run.count;
    if (run.firstSample != 0) {
        if (run.firstSample < spb) levelsOfBlock(run, run.first & run.mask, run.firstSample, spb);
        begin = 1;
    }
    if (run.endSample != spb) --end;
    switch (mChannels) {
    case 1: levelsOfWholeBlocks<1>(run, begin, end); break;
    case 2: levelsOfWholeBlocks<2>(run, begin, end); break;
    case 4: levelsOfWholeBlocks<4>(run, begin, end); break;
    default: levelsOfWholeBlocks<8>(run, begin, end); break;
    }
    if (end < run.count && run.endSample > 0) levelsOfBlock(run, (run.first + end) & run.mask, 0, run.endSample);
}

template <std::uint32_t N>
void SpanMeasurement::levelsOfWholeBlocks(const BlockRun& run, std::uint32_t begin, std::uint32_t end) {
    // The blocks' extremes and lane sums folded per channel, every channel
    // alike (an unmeasured one costs no more than a test would), in locals
    // across the channels so that the fold of a block vectorises.
    std::array<std::int32_t, N> low{};
    std::array<std::int32_t, N> high{};
    std::array<std::int64_t, N> sum{};
    std::array<double, N> squares{};
    std::array<std::int32_t, N> x10{};
    for (std::uint32_t c = 0; c < N; ++c) {
        low[c] = mLevels[c].minimum;
        high[c] = mLevels[c].maximum;
        sum[c] = mLevels[c].sum;
        squares[c] = mLevels[c].squares;
        x10[c] = mLevels[c].x10 ? 1 : 0;
    }
    for (std::uint32_t k = begin; k < end; ++k) {
        const std::uint32_t slot = (run.first + k) & run.mask;
        const BlockExtremes& extremes = run.index->extremes[slot];
        const BlockSums& sums = run.index->sums[slot];
        // The extremes in whole vectors, the sums (64-bit) channel by channel.
        for (std::uint32_t c = 0; c < N; ++c) {
            x10[c] |= extremes.maximum[c] >> 15;
            low[c] = std::min(low[c], scaledUnits(extremes.minimum[c]));
            high[c] = std::max(high[c], scaledUnits(extremes.maximum[c]));
        }
        for (std::uint32_t c = 0; c < N; ++c) {
            const std::int64_t factor = 1 + 9 * (extremes.maximum[c] >> 15);
            std::int64_t laneSum = 0;
            std::int64_t laneSquares = 0;
            for (std::uint32_t lane = c; lane < 8; lane += N) {
                laneSum += sums.sum[lane];
                laneSquares += sums.squares[lane];
            }
            sum[c] += laneSum * factor;
            squares[c] += static_cast<double>(laneSquares * factor * factor);
        }
    }
    const std::uint64_t samples = std::uint64_t{end > begin ? end - begin : 0} * samplesPerBlock(N);
    for (std::uint32_t c = 0; c < N; ++c) {
        Levels& levels = mLevels[c];
        levels.minimum = low[c];
        levels.maximum = high[c];
        levels.sum = sum[c];
        levels.squares = squares[c];
        levels.x10 = x10[c] != 0;
        levels.count += samples;
    }
}

void SpanMeasurement::levelsOfBlock(const BlockRun& run, std::uint32_t slot, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t n = mChannels;
    const SampleBlock& block = run.blocks[slot];
    if (run.index && from == 0 && to == samplesPerBlock(n)) {
        // A whole block: its extremes and lane sums, folded per channel.
        // Every channel alike (an unmeasured one costs no more than a test would).
        const BlockExtremes& extremes = run.index->extremes[slot];
        const BlockSums& sums = run.index->sums[slot];
        for (std::uint32_t c = 0; c < n; ++c) {
            Levels& levels = mLevels[c];
            const std::int32_t factor = (extremes.maximum[c] & kX10Flag) != 0 ? 10 : 1;
            levels.x10 = levels.x10 || factor == 10;
            std::int64_t sum = 0;
            std::int64_t squares = 0;
            for (std::uint32_t lane = c; lane < 8; lane += n) {
                sum += sums.sum[lane];
                squares += sums.squares[lane];
            }
            levels.minimum = std::min(levels.minimum, scaledUnits(extremes.minimum[c]));
            levels.maximum = std::max(levels.maximum, scaledUnits(extremes.maximum[c]));
            levels.sum += sum * factor;
            levels.squares += static_cast<double>(squares * factor * factor);
            levels.count += to;
        }
        return;
    }
    // The span's ends, and blocks read from a file (whose stored extremes are
    // outside data): the samples themselves.
    for (std::uint32_t c = 0; c < n; ++c) {
        if (!(mMeasured >> c & 1u)) continue;
        Levels& levels = mLevels[c];
        std::int32_t low = levels.minimum;
        std::int32_t high = levels.maximum;
        std::int64_t sum = 0;
        std::int64_t squares = 0;
        for (std::uint32_t i = from; i < to; ++i) {
            const std::int32_t v = scaledUnits(block.samples[std::size_t{i} * n + c]);
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
            squares += static_cast<std::int64_t>(v) * v;
        }
        levels.minimum = low;
        levels.maximum = high;
        levels.x10 = levels.x10 || (block.samples[std::size_t{from} * n + c] & kX10Flag) != 0;
        levels.sum += sum;
        levels.squares += static_cast<double>(squares);
        levels.count += to - from;
    }
}

void SpanMeasurement::beginEdges() {
    mEdgeTime = 0;
    mScanning = 0;
    mStayed = 0;
    for (std::uint32_t c = 0; c < mChannels; ++c) {
        Edges& edges = mEdges[c];
        const Levels& levels = mLevels[c];
        edges.scanned = 0;
        edges.budgetEnded = false;
        // Nothing read yet: an empty band, so the first block is read.
        mBandLow[c] = std::numeric_limits<std::int32_t>::max();
        mBandHigh[c] = std::numeric_limits<std::int32_t>::min();
        edges.skippedLast = nullptr;
        const std::int32_t quantum = levels.x10 ? 10 : 1;
        edges.measuring = (mEdgeChannels >> c & 1u) && levels.count > 0 &&
                          levels.maximum - levels.minimum >= kMinimumSwingQuanta * quantum;
        mScanning |= edges.measuring ? 1u << c : 0u;
        if (edges.measuring) edges.tracker.begin(levels.minimum, levels.maximum, quantum, mSlopeChannels >> c & 1u);
    }
}

void SpanMeasurement::addEdges(const BlockRun& run) {
    const std::uint32_t spb = samplesPerBlock(mChannels);
    for (std::uint32_t k = 0; k < run.count; ++k) {
        const std::uint32_t slot = (run.first + k) & run.mask;
        const std::uint32_t from = k == 0 ? run.firstSample : 0;
        const std::uint32_t to = k + 1 == run.count ? run.endSample : spb;
        if (from < to) edgesOfBlock(run, slot, from, to, from == 0 && to == spb);
        mEdgeTime += to > from ? to - from : 0;
    }
    settleStays(~0u);  // the next run's blocks may take this one's place
}

void SpanMeasurement::edgesOfBlock(const BlockRun& run, std::uint32_t slot, std::uint32_t from, std::uint32_t to,
                                   bool whole) {
    const std::uint32_t n = mChannels;
    const SampleBlock& block = run.blocks[slot];
    const double start = static_cast<double>(mEdgeTime) - from;  // time of sample 0 of the block
    std::uint32_t scanning = mScanning;  // the channels whose samples this block needs
    if (run.index && whole) {
        // A whole block that stays in the band of the sample before it holds no
        // crossing: its index entry decides, for all channels in one sweep.
        const BlockExtremes& extremes = run.index->extremes[slot];
        // Every channel alike, as whole vectors: the lanes' tests, then their bits.
        std::array<std::uint32_t, logger::kMaxChannels> stay{};
        for (std::uint32_t c = 0; c < logger::kMaxChannels; ++c)
            stay[c] = static_cast<std::uint32_t>(scaledUnits(extremes.minimum[c]) >= mBandLow[c]) &
                      static_cast<std::uint32_t>(scaledUnits(extremes.maximum[c]) < mBandHigh[c]);
        std::uint32_t staying = 0;
        for (std::uint32_t c = 0; c < logger::kMaxChannels; ++c) staying |= stay[c] << c;
        const std::uint32_t stayed = scanning & staying;
        scanning &= ~staying;
        settleStays(scanning);
        mStayed = stayed;
        mStayedLast = block.samples.data() + std::size_t{to - 1} * n;
        mStayedTime = start + (to - 1);
        for (; scanning != 0; scanning &= scanning - 1) {
            const auto c = static_cast<std::uint32_t>(std::countr_zero(scanning));
            scanParts(run.index->parts[slot], block.samples.data() + c, start, c);
        }
        return;
    }
    settleStays(~0u);
    for (; scanning != 0; scanning &= scanning - 1) {
        const auto c = static_cast<std::uint32_t>(std::countr_zero(scanning));
        if (withinBudget(c, to - from)) scan(c, block.samples.data() + c, start, from, to);
    }
}

void SpanMeasurement::settleStays(std::uint32_t channels) {
    for (std::uint32_t rest = mStayed & channels; rest != 0; rest &= rest - 1) {
        const auto c = static_cast<std::uint32_t>(std::countr_zero(rest));
        skip(mEdges[c], mStayedLast + c, mStayedTime);
    }
    mStayed &= ~channels;
}

bool SpanMeasurement::stays(std::uint32_t c, std::int32_t low, std::int32_t high) const {
    return low >= mBandLow[c] && high < mBandHigh[c];
}

void SpanMeasurement::skip(Edges& edges, const std::uint16_t* last, double time) {
    // The last sample of what was skipped is read only when the next samples
    // are: a run of skipped blocks costs their index entries alone.
    edges.skippedLast = last;
    edges.skippedTime = time;
}

void SpanMeasurement::scan(std::uint32_t c, const std::uint16_t* samples, double start, std::uint32_t from,
                           std::uint32_t to) {
    Edges& edges = mEdges[c];
    EdgeTracker& tracker = edges.tracker;
    if (edges.skippedLast) {
        tracker.skipTo(edges.skippedTime, scaledUnits(*edges.skippedLast));
        edges.skippedLast = nullptr;
    }
    std::int32_t low = mBandLow[c];
    std::int32_t high = mBandHigh[c];
    switch (mChannels) {
    case 1: trackOf<1>(tracker, samples, start, from, to, low, high); break;
    case 2: trackOf<2>(tracker, samples, start, from, to, low, high); break;
    case 4: trackOf<4>(tracker, samples, start, from, to, low, high); break;
    default: trackOf<8>(tracker, samples, start, from, to, low, high); break;
    }
    mBandLow[c] = low;
    mBandHigh[c] = high;
}

bool SpanMeasurement::withinBudget(std::uint32_t c, std::uint32_t samples) {
    Edges& edges = mEdges[c];
    if (mBudget != 0 && edges.scanned + samples > mBudget) {
        edges.budgetEnded = true;
        mScanning &= ~(1u << c);
        return false;
    }
    edges.scanned += samples;
    return true;
}

void SpanMeasurement::scanParts(const std::array<LaneExtremes, kBlockParts>& parts, const std::uint16_t* samples,
                                double start, std::uint32_t c) {
    // The block's eighths: one that stays in the band of the sample before it
    // is skipped like a whole block, the others are read.
    const std::uint32_t n = mChannels;
    const std::uint32_t perPart = static_cast<std::uint32_t>(kPartSamples) / n;
    for (std::size_t part = 0; part < kBlockParts; ++part) {
        std::int32_t low = std::numeric_limits<std::int32_t>::max();
        std::int32_t high = std::numeric_limits<std::int32_t>::min();
        for (std::uint32_t lane = c; lane < 8; lane += n) {
            low = std::min(low, scaledUnits(parts[part].minimum[lane]));
            high = std::max(high, scaledUnits(parts[part].maximum[lane]));
        }
        const std::uint32_t from = static_cast<std::uint32_t>(part) * perPart;
        const std::uint32_t to = from + perPart;
        if (stays(c, low, high)) {
            skip(mEdges[c], samples + std::size_t{to - 1} * n, start + (to - 1));
            continue;
        }
        if (!withinBudget(c, perPart)) return;
        scan(c, samples, start, from, to);
    }
}

void SpanMeasurement::finish(std::array<ChannelMeasurement, logger::kMaxChannels>& out) const {
    for (std::uint32_t c = 0; c < logger::kMaxChannels; ++c) {
        out[c] = ChannelMeasurement{};
        if (c < mChannels && (mMeasured >> c & 1u)) finishChannel(c, out[c]);
    }
}

void SpanMeasurement::finishChannel(std::uint32_t c, ChannelMeasurement& out) const {
    const Levels& levels = mLevels[c];
    if (levels.count == 0) return;  // every quantity: noData
    const double n = static_cast<double>(levels.count);
    const double mean = static_cast<double>(levels.sum) / n;
    finishLevels(levels.minimum, levels.maximum, mean, levels.squares / n, kVoltsPerUnit, out);

    if (!(mEdgeChannels >> c & 1u)) return;
    const Edges& edges = mEdges[c];
    if (!edges.measuring) return finishWithoutSwing(out);
    // Seconds from one sample of a channel to its next.
    finishTiming(edges.tracker, 2e-6 * mChannels, mSlopeChannels >> c & 1u, edges.budgetEnded, out);
}

}  // namespace kvx::measure
