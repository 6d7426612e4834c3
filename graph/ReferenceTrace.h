#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/LoggerContract.h"

namespace kvx {

// A known-good waveform of one channel, kept to be laid under the live trace:
// the stored sample values of a span, the channel's sample period in the
// channel mode it was taken in, and the point it is aligned by.
struct ReferenceTrace {
    static constexpr std::size_t kMaxNameBytes = 40;
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 20;  // 2 MB of samples at most

    std::string name;                   // UTF-8, at most kMaxNameBytes bytes
    std::uint8_t channel = 0;           // 0..7: drawn under this channel
    std::uint32_t samplePeriodUs = 2;   // 2N microseconds in an N-channel mode
    bool triggered = false;             // aligned at a trigger point, else at its first sample
    std::uint32_t triggerUs = 0;        // time from the first sample to the trigger point
    std::vector<std::uint16_t> samples; // stored values (bit 15 the x10 flag, 6400 = 0 V)

    // The values a file or a capture may hold.
    bool valid() const {
        return name.size() <= kMaxNameBytes && channel < logger::kMaxChannels && !samples.empty() &&
               samples.size() <= kMaxSamples && logger::isValidChannelCount(static_cast<int>(samplePeriodUs / 2)) &&
               samplePeriodUs % 2 == 0;
    }
    friend bool operator==(const ReferenceTrace&, const ReferenceTrace&) = default;
};

}  // namespace kvx
