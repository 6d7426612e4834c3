/*
 * Computes ideal waveforms, turns them into stored sample values and fills ring blocks with them,
 * along with each block's extremes and index entry. A sample's path is volts at a time, then
 * stored units with noise and the x10 flag, then its interleaved place in a block; storedVolts
 * goes the other way. The duty, rise and fall times come from formulas, not from the samples, so
 * tests can hold measurements against them.
 */
#include "SyntheticSignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "acquisition/SampleStore.h"

namespace kvx::test {
namespace {

// A fixed pseudo-random value per sample, so that every run sees the same noise.
int noiseOf(std::uint64_t seed, int amplitude) {
    if (amplitude == 0) return 0;
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    // The remainder has 2 * amplitude + 1 values: for amplitude 2 it is 0 to 4, shifted to -2 to
    // 2.
    return static_cast<int>(x % static_cast<std::uint64_t>(2 * amplitude + 1)) - amplitude;
}

}  // namespace

double Signal::volts(double t) const {
    const double phase = t * frequency - std::floor(t * frequency);  // 0 .. 1
    const double span = high - low;
    switch (shape) {
    case Shape::sine: return low + span * 0.5 * (1.0 + std::sin(2.0 * std::numbers::pi * phase));
    case Shape::square: return phase < duty ? high : low;
    case Shape::triangle:
        return phase < duty ? low + span * phase / duty : high - span * (phase - duty) / (1.0 - duty);
    case Shape::pulse: {
        // Rising ramp from phase 0, falling ramp from the duty on: both cross
        // the middle half a ramp after they begin, so the width there is the duty.
        const double r = ramp * frequency;
        // At 2500 Hz, duty 0.25 and a 40 µs ramp, r is 0.1: the middle is crossed at phases 0.05
        // and 0.30, 0.25 apart. This needs r <= duty and duty + r <= 1. A zero ramp never reaches
        // either division.
        if (phase < r) return low + span * phase / r;
        if (phase < duty) return high;
        if (phase < duty + r) return high - span * (phase - duty) / r;
        return low;
    }
    }
    return 0.0;
}

std::uint16_t Signal::stored(double t, std::uint64_t seed) const {
    const double v = volts(t) / (x10 ? 10.0 : 1.0);
    const long units = std::lround(v / kVoltsPerUnit) + kStoredZero + noiseOf(seed, noise);
    // Clamping to 15 bits matches the mask in storedVolts, so a large value cannot spill into the
    // flag. Noise is added after the division by ten, so in volts it counts tenfold on an x10
    // signal.
    const auto value = static_cast<std::uint16_t>(std::clamp<long>(units, 0, 0x7FFF));
    return x10 ? static_cast<std::uint16_t>(value | kX10Flag) : value;
}

double Signal::dutyPercent() const {
    if (shape == Shape::square || shape == Shape::pulse) return 100.0 * duty;
    return 50.0;  // the middle is crossed half a period apart
}

double Signal::riseTime() const {
    switch (shape) {
    // 10 to 90 % of the swing is the sine going from -0.8 to 0.8; at 5 kHz that takes about 59 µs.
    case Shape::sine: return 2.0 * std::asin(0.8) / (2.0 * std::numbers::pi * frequency);
    case Shape::square: return 0.0;
    case Shape::triangle: return 0.8 * duty * period();
    case Shape::pulse: return 0.8 * ramp;
    }
    return 0.0;
}

double Signal::fallTime() const {
    if (shape == Shape::triangle) return 0.8 * (1.0 - duty) * period();
    return riseTime();
}

SyntheticRing::SyntheticRing() : blocks(kRingSlots), index(std::make_unique<BlockIndex>()) {}

void SyntheticRing::write(const Signal& signal, std::uint32_t channels, std::uint32_t channel, std::uint32_t count) {
    std::array<Signal, logger::kMaxChannels> signals;
    signals.fill(Signal{Shape::square, 1.0, 1.0, 0.0, 0.0, 0.0});  // 0 V
    signals[channel] = signal;
    writeChannels(signals.data(), channels, count);
}

void SyntheticRing::writeChannels(const Signal* signals, std::uint32_t channels, std::uint32_t count) {
    const std::uint32_t spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / channels;
    // count must not exceed kRingSlots, as the access is unchecked. Slots from count on keep what
    // an earlier write left there.
    for (std::uint32_t b = 0; b < count; ++b) {
        SampleBlock& block = blocks[b];
        block = SampleBlock{};
        for (std::uint32_t i = 0; i < spb; ++i) {
            const double t = (static_cast<double>(b) * logger::kPacketDurationUs + 2.0 * channels * i) * 1e-6;
            // The channels of one row share its time, but each gets its own noise seed while c
            // stays below 8.
            for (std::uint32_t c = 0; c < channels; ++c)
                block.samples[std::size_t{i} * channels + c] =
                    signals[c].stored(t, (std::uint64_t{b} * logger::kSamplesPerPacket + i) * 8 + c);
        }
        // Inverted start values let the first sample set both extremes; channels not in use keep
        // them.
        block.minimum.fill(0xFFFF);
        block.maximum.fill(0);
        for (std::uint32_t c = 0; c < channels; ++c) {
            for (std::uint32_t i = 0; i < spb; ++i) {
                const std::uint16_t v = block.samples[std::size_t{i} * channels + c];
                block.minimum[c] = std::min(block.minimum[c], v);
                block.maximum[c] = std::max(block.maximum[c], v);
            }
        }
        index->set(b, block);
    }
}

double storedVolts(std::uint16_t stored) {
    const double volts = (static_cast<int>(stored & 0x7FFF) - kStoredZero) * kVoltsPerUnit;
    return (stored & kX10Flag) != 0 ? volts * 10.0 : volts;
}

}  // namespace kvx::test
