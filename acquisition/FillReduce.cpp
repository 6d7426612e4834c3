#include "acquisition/FillReduce.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "acquisition/Fill.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kvx {
namespace {

std::atomic<FillVectorCode> gVectorCode{FillVectorCode::Widest};

// The reductions below fold samples [0, length) of `src` into eight lanes,
// lane j taking samples j, j + 8, ...; they return how many samples they took
// (a multiple of 8) and leave the rest to the caller.

std::size_t reduceScalar(const std::uint16_t* src, std::size_t length, LaneRange& out) {
    LaneRange::Lanes mn;
    LaneRange::Lanes mx;
    mn.fill(0xFFFF);
    mx.fill(0);
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
        for (std::size_t j = 0; j < 8; ++j) {
            mn[j] = std::min(mn[j], src[i + j]);
            mx[j] = std::max(mx[j], src[i + j]);
        }
    out = LaneRange::of(mn.data(), mx.data());
    return i;
}

#if defined(__SSE2__)
std::size_t reduceSse2(const std::uint16_t* src, std::size_t length, LaneRange& out) {
    // Signed minimum and maximum over values with bit 15 flipped (see LaneRange).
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
    out = LaneRange::ofUnsigned(_mm_xor_si128(mn, flip), _mm_xor_si128(mx, flip));
    return i;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define KVX_FILL_HAS_AVX2 1
// The same with 16 lanes and the unsigned operations of AVX2, for processors that have them.
__attribute__((target("avx2"))) std::size_t reduceAvx2(const std::uint16_t* src, std::size_t length,
                                                       LaneRange& out) {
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
    const __m256i mn = _mm256_min_epu16(min0, min1);
    const __m256i mx = _mm256_max_epu16(max0, max1);
    __m128i mn8 = _mm_min_epu16(_mm256_castsi256_si128(mn), _mm256_extracti128_si256(mn, 1));
    __m128i mx8 = _mm_max_epu16(_mm256_castsi256_si128(mx), _mm256_extracti128_si256(mx, 1));
    for (; i + 8 <= length; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        mn8 = _mm_min_epu16(mn8, v);
        mx8 = _mm_max_epu16(mx8, v);
    }
    out = LaneRange::ofUnsigned(mn8, mx8);
    return i;
}

const bool kHaveAvx2 = [] {
    __builtin_cpu_init();  // this may run before the compiler's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
#endif

std::size_t reduceBy(FillVectorCode code, const std::uint16_t* src, std::size_t length, LaneRange& out) {
#if defined(KVX_FILL_HAS_AVX2)
    if (code == FillVectorCode::Widest && kHaveAvx2) return reduceAvx2(src, length, out);
#endif
#if defined(__SSE2__)
    if (code != FillVectorCode::Scalar) return reduceSse2(src, length, out);
#endif
    return reduceScalar(src, length, out);
}

// Samples [0, length) of `src` in eight lanes, by the vector code chosen.
LaneRange reduce(const std::uint16_t* src, std::size_t length) {
    LaneRange out = LaneRange::empty();
    const std::size_t i = length >= 8 ? reduceBy(gVectorCode.load(std::memory_order_relaxed), src, length, out) : 0;
    if (i < length) {
        // The last few samples, lane by lane: sample i + m belongs to lane m.
        LaneRange::Lanes mn;
        LaneRange::Lanes mx;
        mn.fill(0xFFFF);
        mx.fill(0);
        // A plain loop: a library copy of a few values costs more than the values.
        for (std::size_t m = 0; m < 8; ++m)
            if (i + m < length) mn[m] = mx[m] = src[i + m];
        out.merge(mn.data(), mx.data());
    }
    return out;
}

// Merges stretches [first, end) of `stretches` (lanes by flat sample).
void mergeLanes(const LaneExtremes* stretches, std::size_t first, std::size_t end, std::uint32_t n,
                LaneRange& into) {
    if (first >= end) return;
    LaneRange lanes = LaneRange::empty();
    for (std::size_t k = first; k < end; ++k) lanes.merge(stretches[k].minimum.data(), stretches[k].maximum.data());
    into.merge(lanes.folded(n));
}

}  // namespace

void setFillVectorCode(FillVectorCode code) { gVectorCode.store(code, std::memory_order_relaxed); }

void mergeSamples(const std::uint16_t* samples, std::size_t begin, std::size_t end, std::uint32_t n,
                  LaneRange& into) {
    // A stretch starts at a multiple of n and n divides 8, so its lane j is
    // channel j mod n: folding gives the channels.
    if (end - begin == n)
        into.merge(LaneRange::ofSampleTime(samples + begin, n));  // the common case of the fast time bases
    else if (begin < end)
        into.merge(reduce(samples + begin, end - begin).folded(n));
}

void mergeBlockRange(const SampleBlock& block, const BlockIndex* index, std::uint32_t slot, std::size_t begin,
                     std::size_t end, std::uint32_t n, LaneRange& into) {
    if (begin >= end) return;
    const std::uint16_t* samples = block.samples.data();
    if (!index) {
        mergeSamples(samples, begin, end, n, into);
        return;
    }
    constexpr std::size_t blockEnd = logger::kSamplesPerPacket;
    const IndexLevels levels = fillIndexLevels();
    const bool cuts = levels == IndexLevels::partsAndCuts || levels == IndexLevels::cutsOnly;
    const bool parts = levels == IndexLevels::partsAndCuts || levels == IndexLevels::partsOnly;
    if (cuts && begin > 0 && end == blockEnd) {
        // The rest of the block: the rest of the cut `begin` falls in, then the cuts after it.
        const std::size_t cut = begin / kCutSamples;
        mergeSamples(samples, begin, (cut + 1) * kCutSamples, n, into);
        const LaneExtremes& after = index->cuts[slot][cut].after;
        into.merge(LaneRange::of(after.minimum.data(), after.maximum.data()).folded(n));
        return;
    }
    if (cuts && begin == 0 && end < blockEnd) {
        // The start of the block: the cuts before the one `end` falls in, then the start of that cut.
        const std::size_t cut = end / kCutSamples;
        const LaneExtremes& before = index->cuts[slot][cut].before;
        into.merge(LaneRange::of(before.minimum.data(), before.maximum.data()).folded(n));
        mergeSamples(samples, cut * kCutSamples, end, n, into);
        return;
    }
    // Inside the block (or the whole of it): the parts wholly inside, and the
    // samples of the parts the ends cut.
    const std::size_t firstWhole = (begin + kPartSamples - 1) / kPartSamples;
    const std::size_t endWhole = end / kPartSamples;
    if (!parts || firstWhole >= endWhole) {
        mergeSamples(samples, begin, end, n, into);
        return;
    }
    mergeSamples(samples, begin, firstWhole * kPartSamples, n, into);
    mergeLanes(index->parts[slot].data(), firstWhole, endWhole, n, into);
    mergeSamples(samples, endWhole * kPartSamples, end, n, into);
}

void yOfLanes(const FillScale& scale, const LaneRange::Lanes& values, std::array<std::int32_t, 8>& ys) {
#if defined(__SSE2__)
    // The same operations as one value at a time, two lanes to a register, so
    // the results are the same to the bit.
    const __m128i raw = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data())),
                                      _mm_set1_epi16(0x7FFF));
    const __m128i zero = _mm_set1_epi32(kStoredZero);
    const __m128i low = _mm_sub_epi32(_mm_unpacklo_epi16(raw, _mm_setzero_si128()), zero);
    const __m128i high = _mm_sub_epi32(_mm_unpackhi_epi16(raw, _mm_setzero_si128()), zero);
    const __m128i units[4] = {low, _mm_srli_si128(low, 8), high, _mm_srli_si128(high, 8)};
    __m128i pixels[4];
    for (int k = 0; k < 4; ++k) {
        const __m128d volts = _mm_mul_pd(_mm_cvtepi32_pd(units[k]), _mm_set1_pd(kVoltsPerUnit));
        __m128d p = _mm_add_pd(_mm_div_pd(volts, _mm_loadu_pd(scale.voltsPerPixel.data() + 2 * k)), _mm_set1_pd(0.5));
        // A scale of zero (no layout yet) must not become an undefined conversion.
        p = _mm_and_pd(p, _mm_cmpord_pd(p, p));
        p = _mm_max_pd(_mm_min_pd(p, _mm_set1_pd(1e6)), _mm_set1_pd(-1e6));
        pixels[k] = _mm_cvttpd_epi32(p);
    }
    const __m128i zeroY0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scale.zeroY.data()));
    const __m128i zeroY1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scale.zeroY.data() + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ys.data()),
                     _mm_sub_epi32(zeroY0, _mm_unpacklo_epi64(pixels[0], pixels[1])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ys.data() + 4),
                     _mm_sub_epi32(zeroY1, _mm_unpacklo_epi64(pixels[2], pixels[3])));
#else
    for (std::size_t c = 0; c < 8; ++c) ys[c] = yOf(scale, c, values[c]);
#endif
}

}  // namespace kvx
