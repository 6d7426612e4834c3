/*
 * Computes the input voltage of a simulated channel as the sum of its terms. A time becomes a
 * position in the term's period, the position becomes a shape value, and offset + amplitude *
 * shape is added to the sum. volts() does this for one time; voltsAt() does it for a batch, one
 * term after another, giving the leading samples to the vector code in simulator/WaveformBatch.cpp
 * and finishing the rest here. Both paths read the sine and spike tables built here and must use
 * the same operations in the same order, or their results would differ in the last bits. Noise is
 * the only state that changes between calls.
 */
#include "simulator/Waveform.h"
#include "simulator/WaveformBatch.h"
#include "simulator/WaveformTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace kvx::sim {

namespace {

// Serves both directions of the lookup. A new waveform needs an entry here and a larger count; a
// count above the number of entries would leave an empty name that maps to Dc.
constexpr std::array<std::pair<std::string_view, Waveform>, 10> kNames{{
    {"dc", Waveform::Dc},
    {"sine", Waveform::Sine},
    {"square", Waveform::Square},
    {"triangle", Waveform::Triangle},
    {"sawtooth", Waveform::Sawtooth},
    {"pulse", Waveform::Pulse},
    {"spike", Waveform::Spike},
    {"teeth", Waveform::Teeth},
    {"noise", Waveform::Noise},
    {"sequence", Waveform::Sequence},
}};

// Position inside the current period, 0 <= u < 1.
double cyclePosition(double seconds, const SignalTerm& term) {
    // Subtracting the phase moves the term later: at time 0 a phase of 90 gives -0.25 cycles,
    // which is position 0.75.
    const double cycles = seconds * term.frequency - term.phase / 360.0;
    // For an infinite count the subtraction below would give NaN, which would spoil the whole sum
    // and cannot be cast to a table index.
    if (!std::isfinite(cycles)) return 0.0;
    const double u = cycles - std::floor(cycles);
    return u < 1.0 ? u : 0.0;  // rounding can give 1.0 for tiny negative cycles
}

// sin(2 pi u) for 0 <= u < 1: sin(a + b) with a a whole step and b below one step.
double sineOfCycle(double u) {
    // The cosine of the whole step comes from the same table, a quarter turn further on. Wrapping
    // the index with a mask works only while kSineSteps is a power of two.
    const auto& table = sineTable();
    const double steps = u * static_cast<double>(kSineSteps);
    const auto k = static_cast<std::size_t>(steps) & (kSineSteps - 1);
    const double b = (steps - std::floor(steps)) * (2.0 * std::numbers::pi / static_cast<double>(kSineSteps));
    const double b2 = b * b;
    // Nested form of b - b^3/6 + b^5/120 - b^7/5040; the cosine below is 1 - b^2/2 + b^4/24 -
    // b^6/720.
    const double sinB = b * (1.0 - b2 * (1.0 / 6.0) * (1.0 - b2 * (1.0 / 20.0) * (1.0 - b2 * (1.0 / 42.0))));
    const double cosB = 1.0 - b2 * 0.5 * (1.0 - b2 * (1.0 / 12.0) * (1.0 - b2 * (1.0 / 30.0)));
    return table[k] * cosB + table[(k + kSineSteps / 4) & (kSineSteps - 1)] * sinB;
}

// e^-z for z >= 0: the table's whole step times a series for the rest of it.
double spikeOfTaus(double z) {
    const double steps = z * kSpikeStepsPerTau;
    // Written as a negated "less than" so that NaN also gives 0 and never reaches the cast below.
    if (!(steps < static_cast<double>(kSpikeSteps))) return 0.0;
    const auto k = static_cast<std::size_t>(steps);
    const double x = (steps - static_cast<double>(k)) * (1.0 / kSpikeStepsPerTau);  // below 1/16
    // Nested form of the series for e^-x up to x^5/120.
    const double rest = 1.0 - x * (1.0 - x * 0.5 * (1.0 - x * (1.0 / 3.0) * (1.0 - x * 0.25 * (1.0 - x * 0.2))));
    return spikeTable()[k] * rest;
}

}  // namespace

// Built on the first call and constant from then on; the initialisation of a local static is
// thread-safe.
const std::array<double, kSpikeSteps>& spikeTable() {
    static const std::array<double, kSpikeSteps> table = [] {
        std::array<double, kSpikeSteps> t{};
        for (std::size_t k = 0; k < kSpikeSteps; ++k) t[k] = std::exp(-static_cast<double>(k) / kSpikeStepsPerTau);
        return t;
    }();
    return table;
}

const std::array<double, kSineSteps>& sineTable() {
    static const std::array<double, kSineSteps> table = [] {
        std::array<double, kSineSteps> t{};
        for (std::size_t k = 0; k < kSineSteps; ++k)
            t[k] = std::sin(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kSineSteps));
        return t;
    }();
    return table;
}

std::optional<Waveform> waveformFromName(std::string_view name) {
    for (const auto& [text, waveform] : kNames)
        if (text == name) return waveform;
    return std::nullopt;
}

std::string_view waveformName(Waveform waveform) {
    for (const auto& [text, w] : kNames)
        if (w == waveform) return text;
    return "?";
}

// A zero seed becomes 1 because the xorshift generator would stay at zero for good. The noise
// terms are counted because voltsAt() chooses its path by their number.
ChannelSignal::ChannelSignal(std::vector<SignalTerm> terms, std::uint32_t noiseSeed)
    : mTerms(std::move(terms)), mNoiseState(noiseSeed == 0 ? 1u : noiseSeed) {
    for (const SignalTerm& term : mTerms) {
        if (term.waveform == Waveform::Sequence) mSequence = true;
        if (term.waveform == Waveform::Noise) ++mNoiseTerms;
    }
}

namespace {

// A term's shape at `seconds`: -1..1 (or 0..1), scaled by the amplitude by the
// caller. One template per waveform, so a batch of samples runs one tight loop
// per term. Noise is not here: it is a generator, not a function of time.
template <Waveform W>
double shapeAt(const SignalTerm& term, double seconds) {
    if constexpr (W == Waveform::Sine) {
        return sineOfCycle(cyclePosition(seconds, term));
    } else if constexpr (W == Waveform::Square) {
        return cyclePosition(seconds, term) < term.duty ? 1.0 : -1.0;
    } else if constexpr (W == Waveform::Triangle) {
        const double u = cyclePosition(seconds, term);
        // Rises from -1 at u = 0 to 1 at u = 0.5 and falls back: u = 0.75 gives 3 - 3 = 0.
        return u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u;
    } else if constexpr (W == Waveform::Sawtooth) {
        return 2.0 * cyclePosition(seconds, term) - 1.0;
    } else if constexpr (W == Waveform::Pulse) {
        return cyclePosition(seconds, term) < term.duty ? 1.0 : 0.0;
    } else if constexpr (W == Waveform::Spike) {
        return spikeOfTaus(cyclePosition(seconds, term) / spikeTau(term));
    } else if constexpr (W == Waveform::Teeth) {
        // A count of zero or less is treated as one tooth.
        const int teeth = term.teeth > 0 ? term.teeth : 1;
        const double toothPos = cyclePosition(seconds, term) * teeth;
        const int tooth = static_cast<int>(toothPos);
        // With 60 teeth and 2 missing, teeth 0 to 57 sound and 58 and 59 give 0. The fraction of
        // toothPos is the position within the tooth, so each sounding tooth is one full sine.
        return tooth < teeth - term.missing ? sineOfCycle(toothPos - tooth) : 0.0;
    } else {
        return 0.0;  // Dc, Sequence
    }
}

// xorshift32: cheap, repeatable, good enough for a noisy trace.
double nextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The state is never 0 here, so the result lies strictly between -1 and 1; a state of 2^31
    // gives 0.
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}

// The vector path takes what it can, four at a time; the rest goes sample by sample.
template <Waveform W>
void addTerm(const SignalTerm& term, const double* seconds, std::size_t count, double* sum) {
    // The loop starts at the number of samples already added: of 10 samples the vector code takes
    // 8 and two are left, or all 10 where it returns 0.
    for (std::size_t i = batch::addTerm(term, seconds, count, sum); i < count; ++i)
        sum[i] += term.offset + term.amplitude * shapeAt<W>(term, seconds[i]);
}

}  // namespace

// Each noise term draws one number per call, so asking twice for the same time gives two different
// values. A signal without terms gives 0.
double ChannelSignal::volts(double seconds) {
    double sum = 0.0;
    for (std::size_t index = 0; index < mTerms.size(); ++index) {
        const SignalTerm& term = mTerms[index];
        double shape = 0.0;
        switch (term.waveform) {
        case Waveform::Dc: shape = shapeAt<Waveform::Dc>(term, seconds); break;
        case Waveform::Sequence: shape = shapeAt<Waveform::Sequence>(term, seconds); break;
        case Waveform::Sine: shape = shapeAt<Waveform::Sine>(term, seconds); break;
        case Waveform::Square: shape = shapeAt<Waveform::Square>(term, seconds); break;
        case Waveform::Triangle: shape = shapeAt<Waveform::Triangle>(term, seconds); break;
        case Waveform::Sawtooth: shape = shapeAt<Waveform::Sawtooth>(term, seconds); break;
        case Waveform::Pulse: shape = shapeAt<Waveform::Pulse>(term, seconds); break;
        case Waveform::Spike: shape = shapeAt<Waveform::Spike>(term, seconds); break;
        case Waveform::Teeth: shape = shapeAt<Waveform::Teeth>(term, seconds); break;
        case Waveform::Noise: shape = nextNoise(mNoiseState); break;
        }
        sum += term.offset + term.amplitude * shape;
    }
    return sum;
}

void ChannelSignal::voltsAt(const double* seconds, std::size_t count, double* volts) {
    // Two noise terms draw from one generator in turn, sample by sample: only
    // the sample-by-sample order gives their values.
    if (mNoiseTerms > 1) {
        for (std::size_t i = 0; i < count; ++i) volts[i] = this->volts(seconds[i]);
        return;
    }
    // `volts` is the running sum itself, so it needs no initial content, but it must not overlap
    // `seconds`: the times would be wiped before they are read.
    std::fill(volts, volts + count, 0.0);
    for (std::size_t index = 0; index < mTerms.size(); ++index) {
        const SignalTerm& term = mTerms[index];
        switch (term.waveform) {
        case Waveform::Dc:
        case Waveform::Sequence: {
            // Keeps the form of the sum in volts() with a shape of 0, so that an infinite
            // amplitude gives NaN on both paths.
            const double value = term.offset + term.amplitude * 0.0;
            for (std::size_t i = 0; i < count; ++i) volts[i] += value;
            break;
        }
        case Waveform::Sine: addTerm<Waveform::Sine>(term, seconds, count, volts); break;
        case Waveform::Square: addTerm<Waveform::Square>(term, seconds, count, volts); break;
        case Waveform::Triangle: addTerm<Waveform::Triangle>(term, seconds, count, volts); break;
        case Waveform::Sawtooth: addTerm<Waveform::Sawtooth>(term, seconds, count, volts); break;
        case Waveform::Pulse: addTerm<Waveform::Pulse>(term, seconds, count, volts); break;
        case Waveform::Spike: addTerm<Waveform::Spike>(term, seconds, count, volts); break;
        case Waveform::Teeth: addTerm<Waveform::Teeth>(term, seconds, count, volts); break;
        case Waveform::Noise:
            // With a single noise term, one draw per sample in order leaves the generator where
            // the same number of volts() calls would.
            for (std::size_t i = 0; i < count; ++i) volts[i] += term.offset + term.amplitude * nextNoise(mNoiseState);
            break;
        }
    }
}

}  // namespace kvx::sim
