#pragma once

#include <array>
#include <cstddef>

#include "simulator/Waveform.h"

namespace kvx::sim {

// The logger samples half a million times a second: sin and exp per sample
// would cost more than the rest of the simulated logger. Both come from a table
// of whole steps and a short series for the rest of the step, which agrees
// with the library functions to about 1e-15 (sine) and 1e-10 (spike). The
// tables are small (2 KB and 6 KB) because a packet is made after a sleep of
// a packet's length, with the caches cold: every line of a table a packet
// touches is a miss.
// Shared by the sample-by-sample and the vector evaluation, which must agree
// to the bit.
inline constexpr std::size_t kSineSteps = 256;    // per period
// The spike's table is of e^-z, z in time constants: 16 steps a time
// constant, 48 time constants (beyond, e^-z is below 2e-21: 0).
inline constexpr double kSpikeStepsPerTau = 16.0;
inline constexpr std::size_t kSpikeSteps = 768;

// sin(2 pi k / kSineSteps) for k = 0 .. kSineSteps - 1.
const std::array<double, kSineSteps>& sineTable();
// e^(-k / kSpikeStepsPerTau) for k = 0 .. kSpikeSteps - 1.
const std::array<double, kSpikeSteps>& spikeTable();

inline double spikeTau(const SignalTerm& term) { return term.duty > 0.0 ? term.duty : 1e-6; }

}  // namespace kvx::sim
