#pragma once

#include <cstdint>

#include "types/Probe.h"
#include "types/SampleBlock.h"

namespace kvx::cli {

// A stored sample in volts: 6.25 mV per unit above 6400, ten times that on a
// channel with a x10 probe (bit 15).
constexpr double sampleVolts(std::uint16_t stored) {
    const double volts = (static_cast<int>(stored & 0x7FFF) - static_cast<int>(kStoredZero)) * kVoltsPerUnit;
    return (stored & kX10Flag) != 0 ? volts * 10.0 : volts;
}

// The same value as an exact integer count of 10 µV: units x 625, or x 6250
// with the x10 flag, so that it prints without rounding.
constexpr std::int64_t sampleTenMicrovolts(std::uint16_t stored) {
    const std::int64_t units = static_cast<int>(stored & 0x7FFF) - static_cast<int>(kStoredZero);
    return (stored & kX10Flag) != 0 ? units * 6250 : units * 625;
}

// A stored sample in the quantity of the channel's probe: volts for "Nincs" and
// "x10" (as sampleVolts, the flag in the sample deciding), otherwise the probe's
// value of the input volts.
inline double sampleQuantity(const Probe& probe, std::uint16_t stored) {
    if (probe.showsVolts()) return sampleVolts(stored);
    const double volts = (static_cast<int>(stored & 0x7FFF) - static_cast<int>(kStoredZero)) * kVoltsPerUnit;
    return probe.value(volts);
}

// Samples of one channel in one block, and the time between two of them.
constexpr std::uint32_t samplesPerChannel(std::uint32_t channelCount) {
    return static_cast<std::uint32_t>(logger::kSamplesPerPacket) / channelCount;
}
constexpr std::uint32_t samplePeriodMicros(std::uint32_t channelCount) { return 2 * channelCount; }

}  // namespace kvx::cli
