#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvx::sim {

// The shapes a simulated input can be built from. A channel's signal is the
// sum of one or more terms; each term is one shape with its own parameters.
enum class Waveform {
    Dc,        // offset only
    Sine,      // offset + amplitude * sin
    Square,    // offset +amplitude for the first `duty` of each period, -amplitude for the rest
    Triangle,  // offset, rising from -amplitude to +amplitude and back once per period
    Sawtooth,  // offset, rising from -amplitude to +amplitude, then a jump back
    Pulse,     // offset + amplitude for the first `duty` of each period, offset for the rest
    Spike,     // offset + amplitude * exp(-t / (duty * period)) from the start of each period
    Teeth,     // toothed wheel: sine per tooth, `teeth` per period, the last `missing` teeth silent
    Noise,     // offset + uniform noise of +-amplitude, repeatable
    Sequence,  // not a voltage: the channel's raw reading is its sample counter modulo kSequenceModulus
};

// The "sequence" reading of a channel's n-th sample (n counts from power-up).
// The modulus is the prime 509 rather than 512: a packet holds 3584 / N samples
// of a channel, a multiple of 512 in 1-channel mode, so with 512 a lost packet
// would leave no trace. With 509 every loss of fewer than 509 packets in a row
// shows as a jump, in every channel mode.
inline constexpr std::uint32_t kSequenceModulus = 509;
constexpr std::uint16_t sequenceReading(std::uint64_t sampleCounter) {
    return static_cast<std::uint16_t>(sampleCounter % kSequenceModulus);
}

std::optional<Waveform> waveformFromName(std::string_view name);
std::string_view waveformName(Waveform waveform);

struct SignalTerm {
    Waveform waveform = Waveform::Dc;
    double amplitude = 0.0;  // volts
    double offset = 0.0;     // volts
    double frequency = 0.0;  // periods per second (for Teeth: revolutions per second)
    double duty = 0.5;       // fraction of the period, 0..1
    double phase = 0.0;      // degrees; shifts the term later by phase/360 of a period
    int teeth = 60;          // Teeth only
    int missing = 2;         // Teeth only
};

// A term in one expression, for scenarios written in code.
inline SignalTerm signalTerm(Waveform waveform, double amplitude, double offset, double frequency = 0.0,
                             double duty = 0.5, double phase = 0.0) {
    SignalTerm t;
    t.waveform = waveform;
    t.amplitude = amplitude;
    t.offset = offset;
    t.frequency = frequency;
    t.duty = duty;
    t.phase = phase;
    return t;
}

// One channel's input: the sum of its terms. Evaluation is allocation free and
// deterministic (the noise generator has a fixed seed per signal).
class ChannelSignal {
public:
    ChannelSignal() = default;
    explicit ChannelSignal(std::vector<SignalTerm> terms, std::uint32_t noiseSeed = 0x9E3779B9u);

    const std::vector<SignalTerm>& terms() const { return mTerms; }
    // True when the signal is a raw sample counter instead of a voltage.
    bool isSequence() const { return mSequence; }
    // Input volts at time `seconds`. Noise terms advance the generator on every call.
    double volts(double seconds);
    // volts() of each of `count` times, in order, into `volts`: the same values
    // to the bit, computed a term at a time over the whole batch.
    void voltsAt(const double* seconds, std::size_t count, double* volts);

private:
    std::vector<SignalTerm> mTerms;
    bool mSequence = false;
    int mNoiseTerms = 0;
    std::uint32_t mNoiseState = 0x9E3779B9u;
};

}  // namespace kvx::sim
