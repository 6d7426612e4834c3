#include "simulator/Waveform.h"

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
    for (const SignalTerm& term : mTerms)
        if (term.waveform == Waveform::Sequence) mSequence = true;
}

double ChannelSignal::volts(double seconds) {
    double sum = 0.0;
    for (const SignalTerm& term : mTerms) {
        double shape = 0.0;  // -1..1 (or 0..1), scaled by the amplitude below
        switch (term.waveform) {
        case Waveform::Dc:
        case Waveform::Sequence:
            break;
        case Waveform::Sine:
            shape = std::sin(2.0 * std::numbers::pi * cyclePosition(seconds, term));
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
        case Waveform::Spike: {
            const double tau = term.duty > 0.0 ? term.duty : 1e-6;
            shape = std::exp(-cyclePosition(seconds, term) / tau);
            break;
        }
        case Waveform::Teeth: {
            const int teeth = term.teeth > 0 ? term.teeth : 1;
            const double toothPos = cyclePosition(seconds, term) * teeth;
            const int tooth = static_cast<int>(toothPos);
            if (tooth < teeth - term.missing)
                shape = std::sin(2.0 * std::numbers::pi * (toothPos - tooth));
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
