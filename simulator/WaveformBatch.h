#pragma once

#include <cstddef>
#include <cstdint>

#include "simulator/Waveform.h"

namespace kvx::sim::batch {

// Four samples at a time with AVX2, where the processor has it. Each function
// does the same IEEE operations in the same order as the sample-by-sample code
// (no fused multiply-add), so the results agree with it to the bit. Each works
// on the leading multiple of four of `count` and returns how many samples it
// did; the caller finishes the rest one by one.

// Whether the processor runs the vector paths; with 0 returned by every function otherwise.
bool available();

// sum[i] += term.offset + term.amplitude * shape(seconds[i]). Noise has no
// vector form: 0.
std::size_t addTerm(const SignalTerm& term, const double* seconds, std::size_t count, double* sum);

// out[i * stride] = the reading of volts[i] at `voltsPerStep`: 256 + the
// nearest whole step (halves to even), clipped to 0..511; 256 for NaN.
std::size_t readings(const double* volts, std::size_t count, double voltsPerStep, std::uint16_t* out,
                     std::size_t stride);

}  // namespace kvx::sim::batch
