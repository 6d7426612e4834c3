#include "acquisition/Fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "acquisition/FillAnswerPositions.h"
#include "acquisition/FillReduce.h"
#include "acquisition/MathColumn.h"
#include "acquisition/OBDChannel.h"
#include "acquisition/ObdRowsByPid.h"
#include "acquisition/SampleStore.h"
#include "platform/Semaphore.h"

namespace kvx {
namespace {

constexpr std::uint16_t kEmpty = 0xFFFF;  // running minimum of a column that has no sample yet
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr double kBlockUs = static_cast<double>(logger::kPacketDurationUs);

std::uint32_t nextSlot(std::uint32_t slot) { return (slot + 1) & kRingMask; }
std::uint32_t previousSlot(std::uint32_t slot) { return (slot - 1) & kRingMask; }

// How often "while acc > p: acc -= p" runs. Every subtraction of the integer p
// from the accumulator is exact (p is a multiple of the accumulator's ulp), so
// the count can be computed at once and acc - k x p equals the repeated result.
std::uint64_t advancesFor(double acc, double p) {
    if (!(acc > p)) return 0;
    double guess = std::floor(acc / p) - 1.0;
    std::uint64_t k = guess > 0.0 ? static_cast<std::uint64_t>(guess) : 0;
    while (acc - static_cast<double>(k) * p > p) ++k;
    while (k > 0 && acc - static_cast<double>(k - 1) * p <= p) --k;
    return k;
}

// Asks for the blocks up to `aheadUs` microseconds after the start of block
// `b` to be brought into the cache: the stored extremes of the blocks in
// between and the block where that time falls. With a block index the blocks
// in between are read from it, in order, which the processor foresees by
// itself, and of the block only what a boundary there reads is asked for.
void prefetchAhead(const SampleBlock* ring, const BlockIndex* index, std::uint32_t b, double aheadUs,
                   std::uint32_t w, std::uint32_t n) {
    const auto blocks = static_cast<std::uint32_t>(aheadUs / kBlockUs);
    std::uint32_t slot = b;
    if (index) {
        const std::uint32_t room = (w - b) & kRingMask;
        if (blocks >= room) return;
        slot = (b + blocks) & kRingMask;
    } else {
        for (std::uint32_t k = 0; k < blocks; ++k) {
            slot = nextSlot(slot);
            if (slot == w) return;
            __builtin_prefetch(&ring[slot].minimum);
        }
    }
    // Into the outer cache levels: the block is read once, a column later.
    const auto* bytes = reinterpret_cast<const char*>(&ring[slot]);
    if (index) {
        // Only the cut the boundary falls in is read raw, with its line of the index.
        const double within = aheadUs - static_cast<double>(blocks) * kBlockUs;
        const auto flat = static_cast<std::size_t>(std::max(within, 0.0) / (2.0 * n)) * n;
        const std::size_t cut = std::min(flat / kCutSamples, kBlockCuts - 1);
        __builtin_prefetch(&index->cuts[slot][cut], 0, 1);
        const char* from = bytes + offsetof(SampleBlock, samples) + cut * kCutSamples * sizeof(std::uint16_t);
        for (std::size_t offset = 0; offset < kCutSamples * sizeof(std::uint16_t) + 64; offset += 64)
            __builtin_prefetch(from + offset, 0, 1);
        return;
    }
    for (std::size_t offset = 0; offset < sizeof(SampleBlock); offset += 64) __builtin_prefetch(bytes + offset, 0, 1);
}

// Offers block `b`'s answers (from the index when there is one: no read of
// the block, and none at all for a block the index knows has no answer) to
// the rows for which `takes(row)` holds.
template <typename Takes>
void offerBlock(const FillParams& params, const ObdRowsByPid& byPid, std::uint32_t b, std::int32_t column,
                Takes takes) {
    if (const BlockIndex* index = params.index) {
        const std::uint32_t first = index->firstAnswer[b];
        const std::uint32_t count = index->answerCount[b];
        for (std::uint32_t k = 0; k < count && k < kObdSlotsPerBlock; ++k)
            byPid.offerTo(index->log[(first + k) & kAnswerLogMask].answer, column, takes);
        return;
    }
    for (const ObdSlot& slot : params.ring[b].obd)
        if (slot.pid != 0) byPid.offerTo(slot, column, takes);
}

bool everyShownRowHas(const OBDChannel* rows, std::int32_t entries) {
    for (std::size_t k = 0; k < kObdRows; ++k)
        if (rows[k].shows() && rows[k].historyLength() < entries) return false;
    return true;
}

// Before the columns: every row starts the screen with the nearest answer at
// or before the first block (the first matching slot of that block).
void offerEarlierAnswers(const FillParams& params, const ObdRowsByPid& byPid, std::uint32_t b0, std::uint32_t w,
                         std::uint32_t r) {
    const OBDChannel* rows = params.obdChannels;
    for (std::uint32_t b = b0; b != w; b = previousSlot(b)) {
        offerBlock(params, byPid, b, 0, [](const OBDChannel& row) { return row.historyLength() == 0; });
        if (everyShownRowHas(rows, 1) || b == r) break;
    }
}

// After the columns: the answers after the screen's last sample continue each
// row up to column J.
void offerLaterAnswers(const FillParams& params, const ObdRowsByPid& byPid, std::uint32_t b, std::uint32_t w,
                       std::int32_t columns, std::int32_t j) {
    const OBDChannel* rows = params.obdChannels;
    for (; b != w; b = nextSlot(b)) {
        offerBlock(params, byPid, b, j, [columns](const OBDChannel& row) { return row.historyLength() < columns; });
        if (everyShownRowHas(rows, j)) break;
    }
}

// The answers of the blocks the walk entered, blocks 1 .. `entered` after
// `first`, each at the column in which the walk entered its block
// (enteredIn[d] for the block d blocks on). With the index they are one
// stretch of its answer log.
void offerWalkAnswers(const FillParams& params, const ObdRowsByPid& byPid, std::uint32_t first,
                      std::uint32_t entered, const std::uint16_t* enteredIn) {
    if (entered == 0) return;
    if (const BlockIndex* index = params.index) {
        const std::uint32_t last = (first + entered) & kRingMask;
        const std::uint32_t from = index->firstAnswer[(first + 1) & kRingMask];
        const std::uint32_t count = std::min(index->firstAnswer[last] + index->answerCount[last] - from,
                                             kAnswerLogEntries);
        FillAnswerPositions* positions = params.answerPositions;
        if (positions) positions->beginFill(params.obdChannels, index->logEnd);
        OBDChannel* rows = params.obdChannels;
        std::array<OBDChannel::Writer, ObdRowsByPid::kRows> writers{
            OBDChannel::Writer(rows[0]), OBDChannel::Writer(rows[1]), OBDChannel::Writer(rows[2]),
            OBDChannel::Writer(rows[3]), OBDChannel::Writer(rows[4]), OBDChannel::Writer(rows[5]),
            OBDChannel::Writer(rows[6]), OBDChannel::Writer(rows[7])};
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t position = from + k;
            const LoggedAnswer& logged = index->log[position & kAnswerLogMask];
            unsigned mask = byPid.rowsOf(logged.answer.pid);
            if (mask == 0) continue;
            // A block outside the walk (only while the converter overwrites what
            // the fill reads) takes the first column.
            const std::uint32_t d = (logged.slot - first) & kRingMask;
            const std::int32_t u = d - 1 < entered ? enteredIn[d] : 0;
            // The lowest row of the PID keeps its y from the last fills; others decode.
            const auto k0 = static_cast<unsigned>(__builtin_ctz(mask));
            const std::int32_t y =
                positions ? positions->positionOf(position, logged.answer, rows[k0]) : rows[k0].positionOf(logged.answer);
            writers[k0].add(logged.answer, u, y);
            for (mask &= mask - 1; mask != 0; mask &= mask - 1) {
                const auto k1 = static_cast<unsigned>(__builtin_ctz(mask));
                writers[k1].add(logged.answer, u, rows[k1].positionOf(logged.answer));
            }
        }
        for (OBDChannel::Writer& writer : writers) writer.finish();
        return;
    }
    const auto every = [](const OBDChannel&) { return true; };
    for (std::uint32_t d = 1; d <= entered; ++d)
        offerBlock(params, byPid, (first + d) & kRingMask, enteredIn[d], every);
}

}  // namespace

FillStart findFillStart(FillParams& params, const FillHooks& hooks) {
    const std::uint64_t t = params.usPerDivision;
    std::uint32_t w = params.writeIndex & kRingMask;
    std::uint32_t r = params.oldestIndex & kRingMask;
    std::uint32_t held = (w - r) & kRingMask;

    if (params.position == kLivePosition) {
        if (t < kTriggerMaxUsPerDivision && hooks.trigger) {
            if (auto start = hooks.trigger->liveStart(params)) return *start;
        }
        const double q = std::trunc((10.0 * static_cast<double>(t) + static_cast<double>(kLiveLagUs)) / kBlockUs) + 1.0;
        if (q > static_cast<double>(held)) return FillStart{r, 0};
        return FillStart{(w - static_cast<std::uint32_t>(q)) & kRingMask, 0};
    }

    const std::uint64_t half = 5 * t;
    const std::uint64_t s = params.position < half ? 0 : params.position - half;
    const bool leavesWindow =
        s < params.windowStart || s + 10 * t > params.windowStart + std::uint64_t{held} * logger::kPacketDurationUs;
    if (leavesWindow && hooks.reloader && hooks.bufferLock) {
        SemaphoreGuard lock(*hooks.bufferLock, kFillReloadLockTimeoutMs);
        if (lock.held()) {
            hooks.reloader->reloadWindow(s, params);
            w = params.writeIndex & kRingMask;
            r = params.oldestIndex & kRingMask;
            held = (w - r) & kRingMask;
        }
    }
    // Clamped to the held range: before the window the screen starts at the
    // oldest block, past the data at the newest one.
    if (held == 0 || s < params.windowStart) return FillStart{r, 0};
    const std::uint64_t off = s - params.windowStart;
    const std::uint64_t blocks = off / logger::kPacketDurationUs;
    if (blocks >= held) return FillStart{previousSlot(w), 0};
    const std::uint64_t p = 2 * std::uint64_t{params.channelCount};
    return FillStart{static_cast<std::uint32_t>((r + blocks) & kRingMask),
                     static_cast<std::uint32_t>((off % logger::kPacketDurationUs) / p)};
}

std::uint32_t runFill(FillParams& params, const FillHooks& hooks) {
    OBDChannel* rows = params.obdChannels;
    ObdRowsByPid byPid;
    if (rows) {
        bool anyShown = false;
        for (std::size_t k = 0; k < kObdRows; ++k) {
            rows[k].beginFill(params.obdRanges[k]);
            anyShown = anyShown || rows[k].shows();
        }
        // Only shown rows take answers: with none, the fill offers nothing.
        if (!anyShown) rows = nullptr;
        else byPid.build(rows);
    }
    const std::uint32_t n = params.channelCount;
    if (!params.ring || !params.points || !logger::isValidChannelCount(static_cast<int>(n))) return 0;
    const std::uint32_t columns = std::min<std::uint32_t>(params.columns, kFillMaxColumns);
    if (columns / 10 == 0) return 0;  // no plot to fill (the plot is ten divisions wide)

    const FillStart start = findFillStart(params, hooks);
    params.screenStart = start;
    const std::uint32_t w = params.writeIndex & kRingMask;
    const std::uint32_t r = params.oldestIndex & kRingMask;
    const SampleBlock* ring = params.ring;
    const BlockIndex* index = params.index;
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const double p = 2.0 * n;
    const double step = static_cast<double>(params.usPerDivision) / static_cast<double>(columns / 10);
    const FillScale& scale = params.scale;
    auto& points = params.points->channel;
    const bool math = params.math.enabled && params.math.sourceA < n &&
                      (params.math.sourceB < n || !usesSourceB(params.math.operation));

    // Columns that span blocks read a block's samples only where a column
    // boundary falls; those reads jump ahead by whole blocks, which the
    // processor cannot foresee.
    const bool wideColumns = step > kBlockUs;
    std::uint32_t b = start.block & kRingMask;
    std::uint32_t s = std::min(start.sample, spb - 1);
    bool hasData = b != w;
    if (rows && hasData) offerEarlierAnswers(params, byPid, b, w, r);

    // The column in which the walk stepped onto each block, by the block's
    // distance from the first one: the answers of the blocks are offered
    // after the walk, at those columns, so the walk itself calls nothing.
    std::array<std::uint16_t, kRingSlots> enteredIn;
    const std::uint32_t first = b;

    LaneRange column = LaneRange::empty();
    LaneRange::Lanes low;
    LaneRange::Lanes high;
    std::array<std::int32_t, 8> lowY;
    std::array<std::int32_t, 8> highY;
    double acc = 0.0;
    std::uint32_t count = 0;
    std::int32_t began = 0;  // J: columns that began with data
    std::uint32_t lastB = kNoPosition;
    std::uint32_t lastS = kNoPosition;

    for (std::uint32_t u = 0; u < columns; ++u) {
        if (hasData) {
            ++began;
            if (b != lastB || s != lastS) {
                const std::int32_t x = scale.plotLeft + static_cast<std::int32_t>(u) + 1;
                // The column's samples are the rows after the last point's up to this one.
                if (math)
                    mathColumnPoints(params.math, ring, MathSamplePosition{b, s},
                                     lastB == kNoPosition ? 0 : ((b - lastB) & kRingMask) * spb + s - lastS, spb, n,
                                     x, &params.points->math[count]);
                lastB = b;
                lastS = s;
                column.store(low, high);
                // A channel that took no sample in this column shows the sample it is at.
                const std::uint16_t* here = ring[b].samples.data() + std::size_t{s} * n;
                for (std::uint32_t i = 0; i < n; ++i)
                    if (low[i] == kEmpty) low[i] = high[i] = here[i];
                if (n <= 2) {
                    // One or two channels: eight lanes would cost more than they give.
                    for (std::uint32_t i = 0; i < n; ++i) {
                        lowY[i] = yOf(scale, i, low[i]);
                        highY[i] = yOf(scale, i, high[i]);
                    }
                } else {
                    yOfLanes(scale, low, lowY);
                    yOfLanes(scale, high, highY);
                }
                for (std::uint32_t i = 0; i < n; ++i) {
                    points[i][count] = PixelPoint{x, lowY[i]};
                    points[i][count + 1] = PixelPoint{x, highY[i]};
                }
                count += 2;
            }
        }
        column = LaneRange::empty();
        acc += step;
        if (wideColumns && hasData) prefetchAhead(ring, index, b, s * p + acc + 4 * step, w, n);

        // Set when a block's first sample still belongs to the column: it is
        // then merged with the samples after it, so the part it lies in may
        // come from the index as a whole.
        bool withFirst = false;
        while (hasData && acc > p) {
            const std::uint64_t k = advancesFor(acc, p);
            const std::uint32_t room = spb - 1 - s;
            const std::size_t from = withFirst ? 0 : std::size_t{s + 1} * n;
            withFirst = false;
            if (k <= room) {
                const std::size_t to = std::size_t{s + 1 + static_cast<std::uint32_t>(k)} * n;
                if (to - from == n)  // one sample time, as at the fast time bases: no call
                    column.merge(LaneRange::ofSampleTime(ring[b].samples.data() + from, n));
                else
                    mergeBlockRange(ring[b], index, b, from, to, n, column);
                s += static_cast<std::uint32_t>(k);
                acc -= static_cast<double>(k) * p;
                break;
            }
            // The rest of the block, then the step onto the next block's first sample.
            mergeBlockRange(ring[b], index, b, from, std::size_t{spb} * n, n, column);
            acc -= static_cast<double>(room + 1) * p;
            s = 0;
            b = nextSlot(b);
            if (b == w) {
                hasData = false;
                break;
            }
            if (rows) enteredIn[(b - first) & kRingMask] = static_cast<std::uint16_t>(u);
            // Whole blocks inside this column count by their stored extremes.
            while (acc > kBlockUs) {
                // Stored per channel: lane c is channel c already.
                if (index)
                    column.merge(index->extremes[b].minimum.data(), index->extremes[b].maximum.data());
                else
                    column.merge(ring[b].minimum.data(), ring[b].maximum.data());
                acc -= kBlockUs;
                b = nextSlot(b);
                if (b == w) {
                    hasData = false;
                    break;
                }
                if (rows) enteredIn[(b - first) & kRingMask] = static_cast<std::uint16_t>(u);
            }
            if (!hasData) break;
            if (acc > p) {
                withFirst = true;
                continue;
            }
            mergeSamples(ring[b].samples.data(), 0, n, n, column);
        }
    }

    // Asked for with a source the channel mode lacks: no value in any column,
    // so what reads the math points (trace, cursors, measurements) finds gaps
    // rather than an earlier screen's.
    if (params.math.enabled && !math)
        for (std::uint32_t i = 0; i < count; ++i) params.points->math[i] = PixelPoint{points[0][i].x, kFillGapY};

    if (rows) {
        // The block the walk ended on was entered unless it is the end of the data.
        const std::uint32_t walked = (b - first) & kRingMask;
        const std::uint32_t entered = hasData || walked == 0 ? walked : walked - 1;
        offerWalkAnswers(params, byPid, first, entered, enteredIn.data());
    }
    if (rows && hasData) offerLaterAnswers(params, byPid, b, w, static_cast<std::int32_t>(columns), began);
    if (rows)
        for (std::size_t k = 0; k < kObdRows; ++k)
            if (rows[k].shows()) rows[k].fitAutomaticRange();
    return count;
}

}  // namespace kvx
