#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device/LoggerContract.h"
#include "types/MathChannel.h"
#include "types/Probe.h"

namespace kvx {

// What the program knows of a recording beyond the fixed layout. It travels
// in the file's trailer (RecordingTrailer.h); every part may be missing.
struct RecordingMetadata {
    // The recording's start: seconds since 1970 (UTC) and the local time's
    // offset from UTC at that moment, so that it reads back as local time.
    struct Start {
        std::int64_t unixSeconds = 0;
        std::int32_t utcOffsetSeconds = 0;
        friend bool operator==(const Start&, const Start&) = default;
    };
    // The screen at save: the time base and the position of the screen's start.
    struct Screen {
        std::uint32_t usPerDivision = 0;
        std::uint64_t positionUs = 0;
        friend bool operator==(const Screen&, const Screen&) = default;
    };

    std::optional<Start> started;
    std::string programVersion;  // "1.2.2.19"; empty: not known
    std::optional<std::array<Probe, logger::kMaxChannels>> probes;
    std::optional<Screen> screen;
    std::string vin;   // the vehicle's identification number when OBD was connected
    std::string note;  // typed in the save dialog (UTF-8)
    std::optional<MathChannel> math;  // the math channel at save, when it was on

    bool empty() const { return *this == RecordingMetadata{}; }
    friend bool operator==(const RecordingMetadata&, const RecordingMetadata&) = default;
};

// The start as local time, ISO 8601 with the offset: "2027-01-02T00:10:15+01:00".
std::string isoLocalTime(const RecordingMetadata::Start& start);
// Now, with the local offset of this moment.
RecordingMetadata::Start startNow();

}  // namespace kvx
