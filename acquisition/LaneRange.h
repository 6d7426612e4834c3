#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx {

// The running minimum and maximum of eight 16-bit lanes, as the fill folds
// samples into its columns. Lane j stands for channel j mod N: only lanes below
// the channel count are read, the others may hold anything.
// With SSE2 the lanes stay in two registers; SSE2 has only signed 16-bit
// minimum and maximum, so they are kept with bit 15 flipped, which maps the
// unsigned order onto the signed one.
class LaneRange {
public:
    using Lanes = std::array<std::uint16_t, 8>;

    // Nothing merged yet: minimum 0xFFFF, maximum 0.
    LaneRange() {
#if defined(__SSE2__)
        mMin = _mm_set1_epi16(0x7FFF);
        mMax = _mm_set1_epi16(static_cast<short>(0x8000));
#else
        mMin.fill(0xFFFF);
        mMax.fill(0);
#endif
    }
    static LaneRange empty() { return LaneRange{}; }

    // Eight minima and eight maxima as stored (unsigned).
    static LaneRange of(const std::uint16_t* minimum, const std::uint16_t* maximum) {
#if defined(__SSE2__)
        return LaneRange(flip(_mm_loadu_si128(reinterpret_cast<const __m128i*>(minimum))),
                         flip(_mm_loadu_si128(reinterpret_cast<const __m128i*>(maximum))));
#else
        LaneRange r;
        std::copy_n(minimum, 8, r.mMin.begin());
        std::copy_n(maximum, 8, r.mMax.begin());
        return r;
#endif
    }

    // One sample of each of n channels (n divides 8): lane c is channel c,
    // read without touching anything past the n samples.
    static LaneRange ofSampleTime(const std::uint16_t* samples, std::uint32_t n) {
#if defined(__SSE2__)
        __m128i v;
        if (n == 8) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
        } else if (n == 4) {
            v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples));
        } else {
            std::uint32_t word = samples[0];
            if (n == 2) word |= static_cast<std::uint32_t>(samples[1]) << 16;
            v = _mm_cvtsi32_si128(static_cast<int>(word));
        }
        v = flip(v);
        return LaneRange(v, v);
#else
        LaneRange r = empty();
        std::copy_n(samples, n, r.mMin.begin());
        std::copy_n(samples, n, r.mMax.begin());
        return r;
#endif
    }

#if defined(__SSE2__)
    // Unsigned minima and maxima already in registers.
    static LaneRange ofUnsigned(__m128i minimum, __m128i maximum) { return LaneRange(flip(minimum), flip(maximum)); }
#endif

    void merge(const LaneRange& other) {
#if defined(__SSE2__)
        mMin = _mm_min_epi16(mMin, other.mMin);
        mMax = _mm_max_epi16(mMax, other.mMax);
#else
        for (std::size_t j = 0; j < 8; ++j) {
            mMin[j] = std::min(mMin[j], other.mMin[j]);
            mMax[j] = std::max(mMax[j], other.mMax[j]);
        }
#endif
    }

    void merge(const std::uint16_t* minimum, const std::uint16_t* maximum) { merge(of(minimum, maximum)); }

    // Lanes laid out by flat sample (lane j: samples j, j + 8, ...) folded onto
    // the channels: afterwards lane c < n holds the range of every lane j with
    // j mod n == c. n divides 8.
    LaneRange folded(std::uint32_t n) const {
        LaneRange r = *this;
#if defined(__SSE2__)
        if (n <= 4) r.foldBy<8>();
        if (n <= 2) r.foldBy<4>();
        if (n == 1) r.foldBy<2>();
#else
        for (std::size_t j = n; j < 8; ++j) {
            r.mMin[j % n] = std::min(r.mMin[j % n], r.mMin[j]);
            r.mMax[j % n] = std::max(r.mMax[j % n], r.mMax[j]);
        }
#endif
        return r;
    }

    void store(Lanes& minimum, Lanes& maximum) const {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(minimum.data()), flip(mMin));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(maximum.data()), flip(mMax));
#else
        minimum = mMin;
        maximum = mMax;
#endif
    }

private:
#if defined(__SSE2__)
    LaneRange(__m128i minimum, __m128i maximum) : mMin(minimum), mMax(maximum) {}

    static __m128i flip(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000))); }

    // Merges the lanes `bytes` bytes higher into the low ones.
    template <int bytes>
    void foldBy() {
        mMin = _mm_min_epi16(mMin, _mm_srli_si128(mMin, bytes));
        mMax = _mm_max_epi16(mMax, _mm_srli_si128(mMax, bytes));
    }

    __m128i mMin;
    __m128i mMax;
#else
    Lanes mMin;
    Lanes mMax;
#endif
};

}  // namespace kvx
