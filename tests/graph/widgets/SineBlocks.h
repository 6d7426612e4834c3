#pragma once

// Until the logger's stream reaches the graph in tests, this feeds the sample
// store with blocks of a known sine per channel, made as the converter makes them.

#include <array>
#include <cmath>
#include <cstdint>

#include "acquisition/SampleStore.h"
#include "acquisition/SyntheticBlocks.h"
#include "device/LoggerContract.h"
#include "graph/Scales.h"

namespace kvx::testing {

struct SineChannel {
    double amplitudeVolts = 0.0;
    double periodUs = 20000.0;
    double phase = 0.0;
};
using SineSet = std::array<SineChannel, logger::kMaxChannels>;

// Eight different sines: 1.5 V to 3.25 V, periods of 20 ms to 55 ms.
inline SineSet defaultSines() {
    SineSet set;
    for (std::size_t k = 0; k < set.size(); ++k) {
        set[k] = SineChannel{1.5 + 0.25 * static_cast<double>(k), 20000.0 + 5000.0 * static_cast<double>(k),
                             0.4 * static_cast<double>(k)};
    }
    return set;
}

// Stored value of a sine at time t (bit 15 clear, 6400 = 0 V, 6.25 mV steps).
inline std::uint16_t sineStoredValue(const SineChannel& sine, double tUs) {
    const double volts = sine.amplitudeVolts * std::sin(2.0 * 3.14159265358979 * tUs / sine.periodUs + sine.phase);
    return static_cast<std::uint16_t>(std::lround(scales::kZeroValue + volts * scales::kUnitsPerVolt));
}

// Appends `blocks` blocks of an N-channel stream; sample s of channel c in block
// b lies at (first + b) x 7168 + s x 2N microseconds.
inline void feedSines(SampleStore& store, int channels, std::uint32_t blocks, const SineSet& sines,
                      std::uint32_t first = 0) {
    const double samplePeriodUs = 2.0 * channels;
    test::feed(store, channels, blocks, [&](std::uint32_t block, std::uint32_t sample, std::uint32_t channel) {
        const double t = static_cast<double>(first + block) * static_cast<double>(logger::kPacketDurationUs) +
                         sample * samplePeriodUs;
        return sineStoredValue(sines[channel & 7u], t);
    });
}

}  // namespace kvx::testing
