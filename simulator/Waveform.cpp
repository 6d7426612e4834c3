#include "simulator/Waveform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace kvx::sim {

namespace {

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
    const double cycles = seconds * term.frequency - term.phase / 360.0;
    if (!std::isfinite(cycles)) return 0.0;
    const double u = cycles - std::floor(cycles);
    return u < 1.0 ? u : 0.0;  // rounding can give 1.0 for tiny negative cycles
}

// The logger samples half a million times a second: sin and exp per sample
// would cost more than the rest of the simulated logger. Both come from a table
// of whole steps and a short series for the rest of the step, which agrees
// with the library functions to about 1e-15 (sine) and 1e-10 (spike).
constexpr std::size_t kSineSteps = 4096;  // per period
constexpr std::size_t kSpikeSteps = 8192;  // per period
// Spikes whose time constant spans fewer steps than this use exp itself.
constexpr double kSpikeMinStepsPerTau = 16.0;

const std::array<double, kSineSteps>& sineTable() {
    static const std::array<double, kSineSteps> table = [] {
        std::array<double, kSineSteps> t{};
        for (std::size_t k = 0; k < kSineSteps; ++k)
            t[k] = std::sin(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kSineSteps));
        return t;
    }();
    return table;
}

// sin(2 pi u) for 0 <= u < 1: sin(a + b) with a a whole step and b below one step.
double sineOfCycle(double u) {
    const auto& table = sineTable();
    const double steps = u * static_cast<double>(kSineSteps);
    const auto k = static_cast<std::size_t>(steps) & (kSineSteps - 1);
    const double b = (steps - std::floor(steps)) * (2.0 * std::numbers::pi / static_cast<double>(kSineSteps));
    const double b2 = b * b;
    const double sinB = b * (1.0 - b2 * (1.0 / 6.0) * (1.0 - b2 * (1.0 / 20.0) * (1.0 - b2 * (1.0 / 42.0))));
    const double cosB = 1.0 - b2 * 0.5 * (1.0 - b2 * (1.0 / 12.0) * (1.0 - b2 * (1.0 / 30.0)));
    return table[k] * cosB + table[(k + kSineSteps / 4) & (kSineSteps - 1)] * sinB;
}

double spikeTau(const SignalTerm& term) { return term.duty > 0.0 ? term.duty : 1e-6; }

std::vector<double> spikeTable(const SignalTerm& term) {
    const double tau = spikeTau(term);
    if (term.waveform != Waveform::Spike || !(tau * static_cast<double>(kSpikeSteps) >= kSpikeMinStepsPerTau))
        return {};
    std::vector<double> table(kSpikeSteps + 1);
    for (std::size_t k = 0; k <= kSpikeSteps; ++k)
        table[k] = std::exp(-static_cast<double>(k) / (static_cast<double>(kSpikeSteps) * tau));
    return table;
}

// e^(-u / tau) for 0 <= u < 1: the table's whole step times a series for the rest.
double spikeOfCycle(const std::vector<double>& table, double u, double tau) {
    if (table.empty()) return std::exp(-u / tau);
    const double steps = u * static_cast<double>(kSpikeSteps);
    const auto k = std::min(static_cast<std::size_t>(steps), kSpikeSteps);
    const double x = (steps - static_cast<double>(k)) / (static_cast<double>(kSpikeSteps) * tau);  // below 1/16
    const double rest = 1.0 - x * (1.0 - x * 0.5 * (1.0 - x * (1.0 / 3.0) * (1.0 - x * 0.25 * (1.0 - x * 0.2))));
    return table[k] * rest;
}

}  // namespace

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

ChannelSignal::ChannelSignal(std::vector<SignalTerm> terms, std::uint32_t noiseSeed)
    : mTerms(std::move(terms)), mNoiseState(noiseSeed == 0 ? 1u : noiseSeed) {
    mSpikeTables.reserve(mTerms.size());
    for (const SignalTerm& term : mTerms) {
        if (term.waveform == Waveform::Sequence) mSequence = true;
        mSpikeTables.push_back(spikeTable(term));
    }
}

double ChannelSignal::volts(double seconds) {
    double sum = 0.0;
    for (std::size_t index = 0; index < mTerms.size(); ++index) {
        const SignalTerm& term = mTerms[index];
        double shape = 0.0;  // -1..1 (or 0..1), scaled by the amplitude below
        switch (term.waveform) {
        case Waveform::Dc:
        case Waveform::Sequence:
            break;
        case Waveform::Sine:
            shape = sineOfCycle(cyclePosition(seconds, term));
            break;
        case Waveform::Square:
            shape = cyclePosition(seconds, term) < term.duty ? 1.0 : -1.0;
            break;
        case Waveform::Triangle: {
            const double u = cyclePosition(seconds, term);
            shape = u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u;
            break;
        }
        case Waveform::Sawtooth:
            shape = 2.0 * cyclePosition(seconds, term) - 1.0;
            break;
        case Waveform::Pulse:
            shape = cyclePosition(seconds, term) < term.duty ? 1.0 : 0.0;
            break;
        case Waveform::Spike:
            shape = spikeOfCycle(mSpikeTables[index], cyclePosition(seconds, term), spikeTau(term));
            break;
        case Waveform::Teeth: {
            const int teeth = term.teeth > 0 ? term.teeth : 1;
            const double toothPos = cyclePosition(seconds, term) * teeth;
            const int tooth = static_cast<int>(toothPos);
            if (tooth < teeth - term.missing)
                shape = sineOfCycle(toothPos - tooth);
            break;
        }
        case Waveform::Noise:
            // xorshift32: cheap, repeatable, good enough for a noisy trace.
            mNoiseState ^= mNoiseState << 13;
            mNoiseState ^= mNoiseState >> 17;
            mNoiseState ^= mNoiseState << 5;
            shape = static_cast<double>(mNoiseState) / 2147483648.0 - 1.0;
            break;
        }
        sum += term.offset + term.amplitude * shape;
    }
    return sum;
}

}  // namespace kvx::sim
