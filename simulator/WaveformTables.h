#pragma once

#include <array>
#include <cstddef>

#include "simulator/Waveform.h"

namespace kvx::sim {

// The logger samples half a million times a second: sin and exp per sample
// would cost more than the rest of the simulated logger. Both come from a table
// of whole steps and a short series for the rest of the step, which agrees
// with the library functions to about 1e-15 (sine) and 1e-10 (spike).
// Shared by the sample-by-sample and the vector evaluation, which must agree
// to the bit.
inline constexpr std::size_t kSineSteps = 4096;   // per period
inline constexpr std::size_t kSpikeSteps = 8192;  // per period
// Spikes whose time constant spans fewer steps than this use exp itself.
inline constexpr double kSpikeMinStepsPerTau = 16.0;

// sin(2 pi k / kSineSteps) for k = 0 .. kSineSteps - 1.
const std::array<double, kSineSteps>& sineTable();

inline double spikeTau(const SignalTerm& term) { return term.duty > 0.0 ? term.duty : 1e-6; }

}  // namespace kvx::sim
