#include "acquisition/Fill.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "acquisition/SampleStore.h"
#include "obd/OBDChannel.h"
#include "platform/Semaphore.h"

namespace kvx {
namespace {

constexpr std::uint16_t kEmpty = 0xFFFF;  // running minimum of a column that has no sample yet
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr double kBlockUs = static_cast<double>(logger::kPacketDurationUs);

using Extremes = std::array<std::uint16_t, logger::kMaxChannels>;

std::uint32_t nextSlot(std::uint32_t slot) { return (slot + 1) & kRingMask; }
std::uint32_t previousSlot(std::uint32_t slot) { return (slot - 1) & kRingMask; }

// Client y of a stored value on channel `channel`; bit 15 (x10) is ignored.
std::int32_t yOf(const FillScale& scale, std::uint32_t channel, std::uint16_t value) {
    const double volts = (static_cast<int>(value & 0x7FFF) - static_cast<int>(kStoredZero)) * kVoltsPerUnit;
    double pixels = volts / scale.voltsPerPixel[channel] + 0.5;
    // A scale of zero (no layout yet) must not become an undefined conversion.
    if (std::isnan(pixels)) pixels = 0.0;
    pixels = std::clamp(pixels, -1e6, 1e6);
    return scale.zeroY[channel] - static_cast<std::int32_t>(pixels);
}

std::atomic<FillVectorCode> gVectorCode{FillVectorCode::Widest};

#if defined(__SSE2__)
// Samples of one block as 8-lane vectors: lane j of every vector holds channel
// j mod N, because the run starts at a multiple of N and N divides 8.
struct LaneExtremes {
    std::array<std::uint16_t, 8> min;
    std::array<std::uint16_t, 8> max;
};

// SSE2 has only signed 16-bit minimum and maximum: flipping bit 15 maps the
// unsigned order onto the signed one. Returns how many samples it took (a
// multiple of 8); the rest is left to the caller.
std::size_t reduceSse2(const std::uint16_t* src, std::size_t length, LaneExtremes& out) {
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i min0 = _mm_set1_epi16(0x7FFF), min1 = min0, min2 = min0, min3 = min0;
    __m128i max0 = _mm_set1_epi16(static_cast<short>(0x8000)), max1 = max0, max2 = max0, max3 = max0;
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m128i v0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), flip);
        const __m128i v1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)), flip);
        const __m128i v2 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16)), flip);
        const __m128i v3 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 24)), flip);
        min0 = _mm_min_epi16(min0, v0);
        min1 = _mm_min_epi16(min1, v1);
        min2 = _mm_min_epi16(min2, v2);
        min3 = _mm_min_epi16(min3, v3);
        max0 = _mm_max_epi16(max0, v0);
        max1 = _mm_max_epi16(max1, v1);
        max2 = _mm_max_epi16(max2, v2);
        max3 = _mm_max_epi16(max3, v3);
    }
    for (; i + 8 <= length; i += 8) {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), flip);
        min0 = _mm_min_epi16(min0, v);
        max0 = _mm_max_epi16(max0, v);
    }
    const __m128i mn = _mm_min_epi16(_mm_min_epi16(min0, min1), _mm_min_epi16(min2, min3));
    const __m128i mx = _mm_max_epi16(_mm_max_epi16(max0, max1), _mm_max_epi16(max2, max3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.min.data()), _mm_xor_si128(mn, flip));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.max.data()), _mm_xor_si128(mx, flip));
    return i;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define KVX_FILL_HAS_AVX2 1
// The same with 16 lanes and the unsigned operations of AVX2, for processors that have them.
__attribute__((target("avx2"))) std::size_t reduceAvx2(const std::uint16_t* src, std::size_t length,
                                                       LaneExtremes& out) {
    __m256i min0 = _mm256_set1_epi16(static_cast<short>(0xFFFF)), min1 = min0;
    __m256i max0 = _mm256_setzero_si256(), max1 = max0;
    std::size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 16));
        min0 = _mm256_min_epu16(min0, v0);
        min1 = _mm256_min_epu16(min1, v1);
        max0 = _mm256_max_epu16(max0, v0);
        max1 = _mm256_max_epu16(max1, v1);
    }
    __m256i mn = _mm256_min_epu16(min0, min1);
    __m256i mx = _mm256_max_epu16(max0, max1);
    __m128i mn8 = _mm_min_epu16(_mm256_castsi256_si128(mn), _mm256_extracti128_si256(mn, 1));
    __m128i mx8 = _mm_max_epu16(_mm256_castsi256_si128(mx), _mm256_extracti128_si256(mx, 1));
    for (; i + 8 <= length; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        mn8 = _mm_min_epu16(mn8, v);
        mx8 = _mm_max_epu16(mx8, v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.min.data()), mn8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.max.data()), mx8);
    return i;
}

const bool kHaveAvx2 = [] {
    __builtin_cpu_init();  // this may run before the compiler's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
#endif

// Folds samples [begin, end) of one block (flat indices, begin a multiple of N)
// into the channels' running minimum and maximum.
void mergeSamples(const std::uint16_t* samples, std::size_t begin, std::size_t end, std::uint32_t n, Extremes& mn,
                  Extremes& mx) {
    const std::uint16_t* src = samples + begin;
    const std::size_t length = end - begin;
    const std::size_t lanes = n - 1;  // channel of flat index i: i & (N - 1)
    std::size_t i = 0;
#if defined(__SSE2__)
    const FillVectorCode code = gVectorCode.load(std::memory_order_relaxed);
    if (length >= 8 && code != FillVectorCode::Scalar) {
        LaneExtremes lane;
#if defined(KVX_FILL_HAS_AVX2)
        i = kHaveAvx2 && code == FillVectorCode::Widest ? reduceAvx2(src, length, lane) : reduceSse2(src, length, lane);
#else
        i = reduceSse2(src, length, lane);
#endif
        for (std::size_t j = 0; j < 8; ++j) {
            mn[j & lanes] = std::min(mn[j & lanes], lane.min[j]);
            mx[j & lanes] = std::max(mx[j & lanes], lane.max[j]);
        }
    }
#endif
    for (; i < length; ++i) {
        mn[i & lanes] = std::min(mn[i & lanes], src[i]);
        mx[i & lanes] = std::max(mx[i & lanes], src[i]);
    }
}

// Merges a block's stored per-channel extremes. All eight entries are merged:
// those of channels at or above N are never read.
inline void mergeStored(const std::uint16_t* minimum, const std::uint16_t* maximum, Extremes& mn, Extremes& mx) {
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i blockMin = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(minimum)), flip);
    const __m128i blockMax = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(maximum)), flip);
    const __m128i runMin = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mn.data())), flip);
    const __m128i runMax = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mx.data())), flip);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mn.data()), _mm_xor_si128(_mm_min_epi16(runMin, blockMin), flip));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mx.data()), _mm_xor_si128(_mm_max_epi16(runMax, blockMax), flip));
#else
    for (std::size_t i = 0; i < mn.size(); ++i) {
        mn[i] = std::min(mn[i], minimum[i]);
        mx[i] = std::max(mx[i], maximum[i]);
    }
#endif
}

// Folds samples [begin, end) of one block like mergeSamples, but takes the
// parts of the block that lie wholly inside the range from the index's part
// extremes: only the parts the range's ends cut are read sample by sample.
void mergeRange(const std::uint16_t* samples, const PartExtremes* parts, std::size_t begin, std::size_t end,
                std::uint32_t n, Extremes& mn, Extremes& mx) {
    const std::size_t firstWhole = (begin + kPartSamples - 1) / kPartSamples;
    const std::size_t endWhole = end / kPartSamples;
    if (!parts || firstWhole >= endWhole) {
        mergeSamples(samples, begin, end, n, mn, mx);
        return;
    }
    mergeSamples(samples, begin, firstWhole * kPartSamples, n, mn, mx);
    Extremes laneMin;
    Extremes laneMax;
    laneMin.fill(kEmpty);
    laneMax.fill(0);
    for (std::size_t part = firstWhole; part < endWhole; ++part)
        mergeStored(parts[part].minimum.data(), parts[part].maximum.data(), laneMin, laneMax);
    const std::size_t lanes = n - 1;
    for (std::size_t j = 0; j < 8; ++j) {
        mn[j & lanes] = std::min(mn[j & lanes], laneMin[j]);
        mx[j & lanes] = std::max(mx[j & lanes], laneMax[j]);
    }
    mergeSamples(samples, endWhole * kPartSamples, end, n, mn, mx);
}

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
// between and all of the block where that time falls.
// With a block index the blocks in between are read from it, in order, which
// the processor foresees by itself.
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
        // Only the block's first sample and the part the boundary cuts are read
        // raw; the other parts come from the index.
        const double within = aheadUs - static_cast<double>(blocks) * kBlockUs;
        const auto flat = static_cast<std::size_t>(std::max(within, 0.0) / (2.0 * n)) * n;
        const std::size_t part = std::min(flat / kPartSamples, kBlockParts - 1);
        __builtin_prefetch(bytes, 0, 1);
        const auto* partBytes = reinterpret_cast<const char*>(&index->parts[slot]);
        for (std::size_t offset = 0; offset <= sizeof(index->parts[slot]); offset += 64)
            __builtin_prefetch(partBytes + offset, 0, 1);
        const char* from = bytes + part * kPartSamples * sizeof(std::uint16_t);
        for (std::size_t offset = 0; offset < kPartSamples * sizeof(std::uint16_t) + 64; offset += 64)
            __builtin_prefetch(from + offset, 0, 1);
        return;
    }
    for (std::size_t offset = 0; offset < sizeof(SampleBlock); offset += 64) __builtin_prefetch(bytes + offset, 0, 1);
}

void offerSlots(const std::array<ObdSlot, kObdSlotsPerBlock>& answers, OBDChannel* rows, std::int32_t column) {
    for (const ObdSlot& slot : answers) {
        if (slot.pid == 0) continue;
        for (std::size_t k = 0; k < kObdRows; ++k) rows[k].addSample(slot, column);
    }
}

// Whether block `b` may hold an answer: the index knows without reading the block.
bool holdsAnswers(const FillParams& params, std::uint32_t b) { return !params.index || params.index->hasObd[b]; }

// Block `b`'s answers, from the index when there is one (no read of the block).
const std::array<ObdSlot, kObdSlotsPerBlock>& answersOf(const FillParams& params, std::uint32_t b) {
    return params.index ? params.index->answers[b] : params.ring[b].obd;
}

bool everyShownRowHas(const OBDChannel* rows, std::int32_t entries) {
    for (std::size_t k = 0; k < kObdRows; ++k)
        if (rows[k].shows() && rows[k].historyLength() < entries) return false;
    return true;
}

// Before the columns: every row starts the screen with the nearest answer at
// or before the first block (the first matching slot of that block).
void offerEarlierAnswers(const FillParams& params, std::uint32_t b0, std::uint32_t w, std::uint32_t r) {
    OBDChannel* rows = params.obdChannels;
    for (std::uint32_t b = b0; b != w; b = previousSlot(b)) {
        if (holdsAnswers(params, b))
            for (const ObdSlot& slot : answersOf(params, b)) {
                if (slot.pid == 0) continue;
                for (std::size_t k = 0; k < kObdRows; ++k)
                    if (rows[k].historyLength() == 0) rows[k].addSample(slot, 0);
            }
        if (everyShownRowHas(rows, 1) || b == r) break;
    }
}

// After the columns: the answers after the screen's last sample continue each
// row up to column J.
void offerLaterAnswers(const FillParams& params, std::uint32_t b, std::uint32_t w, std::int32_t columns,
                       std::int32_t j) {
    OBDChannel* rows = params.obdChannels;
    for (; b != w; b = nextSlot(b)) {
        if (holdsAnswers(params, b))
            for (const ObdSlot& slot : answersOf(params, b)) {
                if (slot.pid == 0) continue;
                for (std::size_t k = 0; k < kObdRows; ++k)
                    if (rows[k].historyLength() < columns) rows[k].addSample(slot, j);
            }
        if (everyShownRowHas(rows, j)) break;
    }
}

}  // namespace

void setFillVectorCode(FillVectorCode code) { gVectorCode.store(code, std::memory_order_relaxed); }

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
    if (rows) {
        bool anyShown = false;
        for (std::size_t k = 0; k < kObdRows; ++k) {
            rows[k].clearHistory();
            anyShown = anyShown || rows[k].shows();
        }
        // Only shown rows take answers: with none, the fill offers nothing.
        if (!anyShown) rows = nullptr;
    }
    const std::uint32_t n = params.channelCount;
    if (!params.ring || !params.points || !logger::isValidChannelCount(static_cast<int>(n))) return 0;
    const std::uint32_t columns = std::min<std::uint32_t>(params.columns, kFillMaxColumns);
    if (columns / 10 == 0) return 0;  // no plot to fill (the plot is ten divisions wide)

    const FillStart start = findFillStart(params, hooks);
    const std::uint32_t w = params.writeIndex & kRingMask;
    const std::uint32_t r = params.oldestIndex & kRingMask;
    const SampleBlock* ring = params.ring;
    const BlockIndex* index = params.index;
    // The answers of block `slot`, when it has any (the index knows without reading the block).
    const auto offer = [&](std::uint32_t slot, std::uint32_t column) {
        if (rows && (!index || index->hasObd[slot]))
            offerSlots(index ? index->answers[slot] : ring[slot].obd, rows, static_cast<std::int32_t>(column));
    };
    // Block `slot`'s part extremes, when there is an index.
    const auto parts = [index](std::uint32_t slot) -> const PartExtremes* {
        return index ? index->parts[slot].data() : nullptr;
    };
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n;
    const double p = 2.0 * n;
    const double step = static_cast<double>(params.usPerDivision) / static_cast<double>(columns / 10);
    const FillScale& scale = params.scale;
    auto& points = params.points->channel;

    // Columns that span blocks read a block's samples only where a column
    // boundary falls; those reads jump ahead by whole blocks, which the
    // processor cannot foresee.
    const bool wideColumns = step > kBlockUs;
    std::uint32_t b = start.block & kRingMask;
    std::uint32_t s = std::min(start.sample, spb - 1);
    bool hasData = b != w;
    if (rows && hasData) offerEarlierAnswers(params, b, w, r);

    Extremes mn;
    Extremes mx;
    mn.fill(kEmpty);
    mx.fill(0);
    double acc = 0.0;
    std::uint32_t count = 0;
    std::int32_t began = 0;  // J: columns that began with data
    std::uint32_t lastB = kNoPosition;
    std::uint32_t lastS = kNoPosition;

    for (std::uint32_t u = 0; u < columns; ++u) {
        if (hasData) {
            ++began;
            if (b != lastB || s != lastS) {
                lastB = b;
                lastS = s;
                const std::int32_t x = scale.plotLeft + static_cast<std::int32_t>(u) + 1;
                const std::uint16_t* here = ring[b].samples.data() + std::size_t{s} * n;
                for (std::uint32_t i = 0; i < n; ++i) {
                    PixelPoint first;
                    PixelPoint second;
                    if (mn[i] == kEmpty) {
                        first = second = PixelPoint{x, yOf(scale, i, here[i])};
                    } else {
                        first = PixelPoint{x, yOf(scale, i, mn[i])};
                        second = PixelPoint{x, yOf(scale, i, mx[i])};
                    }
                    points[i][count] = first;
                    points[i][count + 1] = second;
                }
                count += 2;
            }
        }
        mn.fill(kEmpty);
        mx.fill(0);
        acc += step;
        if (wideColumns && hasData) prefetchAhead(ring, index, b, s * p + acc + 4 * step, w, n);

        // Set when a block's first sample still belongs to the column: it is
        // then merged with the samples after it, so the part it lies in may
        // come from the index as a whole.
        bool withFirst = false;
        while (hasData && acc > p) {
            const std::uint64_t k = advancesFor(acc, p);
            const std::uint32_t room = spb - 1 - s;
            const std::uint16_t* samples = ring[b].samples.data();
            const std::size_t from = withFirst ? 0 : std::size_t{s + 1} * n;
            withFirst = false;
            if (k <= room) {
                mergeRange(samples, parts(b), from, std::size_t{s + 1 + static_cast<std::uint32_t>(k)} * n, n, mn,
                           mx);
                s += static_cast<std::uint32_t>(k);
                acc -= static_cast<double>(k) * p;
                break;
            }
            // The rest of the block, then the step onto the next block's first sample.
            mergeRange(samples, parts(b), from, std::size_t{spb} * n, n, mn, mx);
            acc -= static_cast<double>(room + 1) * p;
            s = 0;
            b = nextSlot(b);
            if (b == w) {
                hasData = false;
                break;
            }
            offer(b, u);
            // Whole blocks inside this column count by their stored extremes.
            while (acc > kBlockUs) {
                if (index)
                    mergeStored(index->extremes[b].minimum.data(), index->extremes[b].maximum.data(), mn, mx);
                else
                    mergeStored(ring[b].minimum.data(), ring[b].maximum.data(), mn, mx);
                acc -= kBlockUs;
                b = nextSlot(b);
                if (b == w) {
                    hasData = false;
                    break;
                }
                offer(b, u);
            }
            if (!hasData) break;
            if (acc > p) {
                withFirst = true;
                continue;
            }
            const std::uint16_t* first = ring[b].samples.data();
            for (std::uint32_t i = 0; i < n; ++i) {
                mn[i] = std::min(mn[i], first[i]);
                mx[i] = std::max(mx[i], first[i]);
            }
        }
    }

    if (rows && hasData) offerLaterAnswers(params, b, w, static_cast<std::int32_t>(columns), began);
    return count;
}

}  // namespace kvx
