/*
 * Does the signal arithmetic four samples at a time with AVX2: addTerm adds one term's voltage to
 * a row of sums, and readings turns volts into logger readings. Both handle only the leading
 * multiple of four and return how many samples they did, which is 0 on a processor without AVX2;
 * the caller does the rest. The shapes repeat the scalar formulas of simulator/Waveform.cpp
 * operation by operation and read the same tables, so a change to a formula or its order of
 * evaluation has to be made in both places.
 */
#include "simulator/WaveformBatch.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/LoggerContract.h"
#include "simulator/WaveformTables.h"

namespace kvx::sim::batch {

namespace {

// The target attribute gives AVX2 and nothing more: without FMA the compiler
// cannot fuse a multiply and an add, which would round differently from the
// scalar code.
#define KVX_AVX2 __attribute__((target("avx2")))

// Position inside the current period, 0 <= u < 1; 0 where the cycle count is
// not finite or rounding gives 1.0.
// Four table entries. Four loads cost less than the gather instruction on
// the processors this runs on.
KVX_AVX2 inline __m256d gather(const double* table, __m128i index) {
    // The aligned store below needs this 16-byte alignment.
    alignas(16) std::int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    // _mm256_set_pd takes the highest lane first, so the indexes run backwards to keep sample 0 in
    // lane 0.
    return _mm256_set_pd(table[at[3]], table[at[2]], table[at[1]], table[at[0]]);
}

KVX_AVX2 inline __m256d cyclePosition(__m256d seconds, __m256d frequency, __m256d phaseCycles) {
    const __m256d cycles = _mm256_sub_pd(_mm256_mul_pd(seconds, frequency), phaseCycles);
    // -0.0 has only the sign bit set, so clearing that bit gives the absolute value.
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), cycles);
    // An ordered comparison is false for NaN, so this one test rejects both infinities and NaN, as
    // std::isfinite does in the scalar code.
    const __m256d finite = _mm256_cmp_pd(magnitude, _mm256_set1_pd(INFINITY), _CMP_LT_OQ);
    const __m256d u = _mm256_sub_pd(cycles, _mm256_floor_pd(cycles));
    const __m256d below1 = _mm256_cmp_pd(u, _mm256_set1_pd(1.0), _CMP_LT_OQ);
    // A mask lane is all ones or all zeros: the AND keeps u or turns it into 0.0 without a branch.
    return _mm256_and_pd(u, _mm256_and_pd(finite, below1));
}

// sin(2 pi u) for 0 <= u < 1, as sineOfCycle: a table step and the series for the rest.
KVX_AVX2 inline __m256d sineOfCycle(__m256d u) {
    const double* table = sineTable().data();
    const __m256d steps = _mm256_mul_pd(u, _mm256_set1_pd(static_cast<double>(kSineSteps)));
    // Truncation matches the scalar cast to an integer, and the mask wraps the index into the
    // table.
    const __m128i k = _mm_and_si128(_mm256_cvttpd_epi32(steps), _mm_set1_epi32(kSineSteps - 1));
    const __m128i quarter = _mm_and_si128(_mm_add_epi32(k, _mm_set1_epi32(kSineSteps / 4)), _mm_set1_epi32(kSineSteps - 1));
    const __m256d b = _mm256_mul_pd(_mm256_sub_pd(steps, _mm256_floor_pd(steps)),
                                    _mm256_set1_pd(2.0 * std::numbers::pi / static_cast<double>(kSineSteps)));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d b2 = _mm256_mul_pd(b, b);
    // b * (1 - b2 (1/6) (1 - b2 (1/20) (1 - b2 (1/42))))
    __m256d sinB = _mm256_sub_pd(one, _mm256_mul_pd(b2, _mm256_set1_pd(1.0 / 42.0)));
    // The series is built from the innermost bracket outwards. Multiplying b2 by the constant
    // first, and only then by the bracket, follows the scalar evaluation from left to right;
    // another grouping could round differently.
    sinB = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(b2, _mm256_set1_pd(1.0 / 20.0)), sinB));
    sinB = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(b2, _mm256_set1_pd(1.0 / 6.0)), sinB));
    sinB = _mm256_mul_pd(b, sinB);
    // 1 - b2 0.5 (1 - b2 (1/12) (1 - b2 (1/30)))
    __m256d cosB = _mm256_sub_pd(one, _mm256_mul_pd(b2, _mm256_set1_pd(1.0 / 30.0)));
    cosB = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(b2, _mm256_set1_pd(1.0 / 12.0)), cosB));
    cosB = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(b2, _mm256_set1_pd(0.5)), cosB));
    const __m256d sinA = gather(table, k);
    const __m256d cosA = gather(table, quarter);
    // sin(a + b) = sin a cos b + cos a sin b, with a from the table and b from the series.
    return _mm256_add_pd(_mm256_mul_pd(sinA, cosB), _mm256_mul_pd(cosA, sinB));
}

// e^(-u / tau), as spikeOfTaus(u / tau): a step of the table and the series for the rest; 0 beyond it.
KVX_AVX2 inline __m256d spikeOfCycle(__m256d u, __m256d tau) {
    const double* table = spikeTable().data();
    const __m256d steps = _mm256_mul_pd(_mm256_div_pd(u, tau), _mm256_set1_pd(kSpikeStepsPerTau));
    // False for NaN as well, so such lanes end as 0. In the minimum below the limit is the second
    // operand, the one returned when the first is NaN; swapped, NaN would reach the conversion and
    // give an index outside the table.
    const __m256d inside = _mm256_cmp_pd(steps, _mm256_set1_pd(static_cast<double>(kSpikeSteps)), _CMP_LT_OQ);
    // Lanes beyond the table read its last entry and are cleared below.
    const __m128i k = _mm256_cvttpd_epi32(_mm256_min_pd(steps, _mm256_set1_pd(static_cast<double>(kSpikeSteps - 1))));
    // Uses the unlimited `steps`: between the last entry and the end of the table x is still the
    // true remainder, and further out the lane is cleared anyway.
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(steps, _mm256_cvtepi32_pd(k)), _mm256_set1_pd(1.0 / kSpikeStepsPerTau));
    const __m256d one = _mm256_set1_pd(1.0);
    // 1 - x (1 - x 0.5 (1 - x (1/3) (1 - x 0.25 (1 - x 0.2))))
    __m256d rest = _mm256_sub_pd(one, _mm256_mul_pd(x, _mm256_set1_pd(0.2)));
    rest = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(x, _mm256_set1_pd(0.25)), rest));
    rest = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(x, _mm256_set1_pd(1.0 / 3.0)), rest));
    rest = _mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(x, _mm256_set1_pd(0.5)), rest));
    rest = _mm256_sub_pd(one, _mm256_mul_pd(x, rest));
    // The AND also removes any infinity or NaN that the series gave in a lane outside the table.
    return _mm256_and_pd(_mm256_mul_pd(gather(table, k), rest), inside);
}

// _mm256_blendv_pd takes its second operand where the mask is set, hence the swapped order.
KVX_AVX2 inline __m256d select(__m256d mask, __m256d yes, __m256d no) { return _mm256_blendv_pd(no, yes, mask); }

// A term's constants, in every lane.
struct Lanes {
    __m256d frequency, phaseCycles, offset, amplitude, duty;
    // soundingTeeth is teeth less the missing ones; teeth from that number on are silent.
    __m256d teeth, soundingTeeth;  // Teeth
    __m256d tau;                   // Spike
};

// The shape at cycle position u, as shapeAt in the sample-by-sample code.
template <Waveform W>
KVX_AVX2 inline __m256d shapeOf(const Lanes& c, __m256d u) {
    const __m256d one = _mm256_set1_pd(1.0);
    if constexpr (W == Waveform::Sine) {
        return sineOfCycle(u);
    } else if constexpr (W == Waveform::Square) {
        // At u equal to the duty the second part has begun, so a duty of 0 gives -1 throughout and
        // a duty of 1 gives 1 throughout.
        return select(_mm256_cmp_pd(u, c.duty, _CMP_LT_OQ), one, _mm256_set1_pd(-1.0));
    } else if constexpr (W == Waveform::Pulse) {
        return select(_mm256_cmp_pd(u, c.duty, _CMP_LT_OQ), one, _mm256_setzero_pd());
    } else if constexpr (W == Waveform::Triangle) {
        const __m256d fourU = _mm256_mul_pd(_mm256_set1_pd(4.0), u);
        // Both slopes are computed for every lane and the comparison picks one: at u = 0.25 the
        // rising slope gives 1 - 1 = 0.
        return select(_mm256_cmp_pd(u, _mm256_set1_pd(0.5), _CMP_LT_OQ), _mm256_sub_pd(fourU, one),
                      _mm256_sub_pd(_mm256_set1_pd(3.0), fourU));
    } else if constexpr (W == Waveform::Sawtooth) {
        return _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), u), one);
    } else if constexpr (W == Waveform::Spike) {
        return spikeOfCycle(u, c.tau);
    } else {
        // A waveform without a branch of its own stops the build here instead of being drawn as a
        // toothed wheel.
        static_assert(W == Waveform::Teeth);
        const __m256d toothPos = _mm256_mul_pd(u, c.teeth);
        // The conversion to integers and back drops the fraction, leaving the number of the tooth,
        // counted from 0.
        const __m256d tooth = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(toothPos));
        const __m256d shape = sineOfCycle(_mm256_sub_pd(toothPos, tooth));
        return select(_mm256_cmp_pd(tooth, c.soundingTeeth, _CMP_LT_OQ), shape, _mm256_setzero_pd());
    }
}

// sum[i] += offset + amplitude * shape(u_i) over the leading multiple of four.
template <Waveform W>
KVX_AVX2 std::size_t addShape(const Lanes& c, const double* seconds, std::size_t count, double* sum) {
    // Clearing the two low bits rounds down to a multiple of four: 10 becomes 8, and 3 becomes 0.
    const std::size_t whole = count & ~std::size_t{3};
    for (std::size_t i = 0; i < whole; i += 4) {
        const __m256d u = cyclePosition(_mm256_loadu_pd(seconds + i), c.frequency, c.phaseCycles);
        const __m256d value = _mm256_add_pd(c.offset, _mm256_mul_pd(c.amplitude, shapeOf<W>(c, u)));
        // Loads and stores are unaligned, so the caller's arrays need no special alignment.
        _mm256_storeu_pd(sum + i, _mm256_add_pd(_mm256_loadu_pd(sum + i), value));
    }
    return whole;
}

KVX_AVX2 std::size_t addTermAvx2(const SignalTerm& term, const double* seconds, std::size_t count, double* sum) {
    // The same lower limit as in the scalar shape, so both paths agree on a tooth count of zero or
    // less.
    const int teeth = term.teeth > 0 ? term.teeth : 1;
    Lanes c;
    c.frequency = _mm256_set1_pd(term.frequency);
    c.phaseCycles = _mm256_set1_pd(term.phase / 360.0);
    c.offset = _mm256_set1_pd(term.offset);
    c.amplitude = _mm256_set1_pd(term.amplitude);
    c.duty = _mm256_set1_pd(term.duty);
    // Compared as doubles: both sides are whole numbers well inside the exact range.
    c.teeth = _mm256_set1_pd(static_cast<double>(teeth));
    c.soundingTeeth = _mm256_set1_pd(static_cast<double>(teeth - term.missing));
    c.tau = _mm256_set1_pd(spikeTau(term));
    // The waveform is chosen once per batch, which keeps the loop in addShape free of this switch.
    switch (term.waveform) {
    case Waveform::Sine: return addShape<Waveform::Sine>(c, seconds, count, sum);
    case Waveform::Square: return addShape<Waveform::Square>(c, seconds, count, sum);
    case Waveform::Pulse: return addShape<Waveform::Pulse>(c, seconds, count, sum);
    case Waveform::Triangle: return addShape<Waveform::Triangle>(c, seconds, count, sum);
    case Waveform::Sawtooth: return addShape<Waveform::Sawtooth>(c, seconds, count, sum);
    case Waveform::Spike: return addShape<Waveform::Spike>(c, seconds, count, sum);
    case Waveform::Teeth: return addShape<Waveform::Teeth>(c, seconds, count, sum);
    case Waveform::Dc:
    case Waveform::Sequence:
    case Waveform::Noise:
        // Nothing has been added to `sum`. voltsAt() handles these three itself; noise has to be
        // drawn one sample after another.
        return 0;
    }
    return 0;
}

// A reading is the voltage in steps, rounded, moved up by the midpoint and limited to
// 0..kReadingMax. Sample n goes to out[n * stride]: a stride of 4 writes entries 0, 4, 8 and so on
// and leaves those between untouched.
KVX_AVX2 std::size_t readingsAvx2(const double* volts, std::size_t count, double voltsPerStep, std::uint16_t* out,
                                  std::size_t stride) {
    const __m256d step = _mm256_set1_pd(voltsPerStep);
    const __m256d midpoint = _mm256_set1_pd(static_cast<double>(logger::kReadingMidpoint));
    const __m256d low = _mm256_setzero_pd();
    const __m256d high = _mm256_set1_pd(static_cast<double>(logger::kReadingMax));
    const std::size_t whole = count & ~std::size_t{3};
    alignas(16) std::int32_t lanes[4];
    for (std::size_t i = 0; i < whole; i += 4) {
        const __m256d v = _mm256_loadu_pd(volts + i);
        // Ties go to the even number whatever rounding mode is set: with 0.5 volts per step, 1.25
        // V is 2.5 steps and gives 2, while 1.75 V is 3.5 steps and gives 4.
        const __m256d steps = _mm256_round_pd(_mm256_div_pd(v, step), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        __m256d reading = _mm256_max_pd(_mm256_min_pd(_mm256_add_pd(steps, midpoint), high), low);
        // Only NaN is unordered with itself. Without this line the minimum above would turn a NaN
        // voltage into the highest reading instead of the midpoint.
        reading = select(_mm256_cmp_pd(v, v, _CMP_UNORD_Q), midpoint, reading);
        // Converted after the limits are applied, so a huge or infinite voltage cannot overflow
        // the integer.
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm256_cvttpd_epi32(reading));
        for (std::size_t j = 0; j < 4; ++j) out[(i + j) * stride] = static_cast<std::uint16_t>(lanes[j]);
    }
    return whole;
}

}  // namespace

// The processor is asked once, on the first call. The public functions below test this first,
// because running an AVX2 instruction on a processor without it would end the program.
bool available() {
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    return avx2;
}

std::size_t addTerm(const SignalTerm& term, const double* seconds, std::size_t count, double* sum) {
    return available() ? addTermAvx2(term, seconds, count, sum) : 0;
}

// A return of 0, from a missing AVX2 or fewer than four samples, means that nothing in `out` was
// written.
std::size_t readings(const double* volts, std::size_t count, double voltsPerStep, std::uint16_t* out,
                     std::size_t stride) {
    return available() ? readingsAvx2(volts, count, voltsPerStep, out, stride) : 0;
}

}  // namespace kvx::sim::batch
