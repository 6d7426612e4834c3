#include "recording/RecordingMetadata.h"

#include <cstdio>
#include <ctime>

namespace kvx {

std::string isoLocalTime(const RecordingMetadata::Start& start) {
    // The local time is UTC moved by the stored offset, so it reads the same on any machine.
    const std::time_t shifted = static_cast<std::time_t>(start.unixSeconds + start.utcOffsetSeconds);
    std::tm t{};
    gmtime_r(&shifted, &t);
    const std::int32_t offset = start.utcOffsetSeconds;
    const std::int32_t magnitude = offset < 0 ? -offset : offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return text;
}

RecordingMetadata::Start startNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<std::int64_t>(now), static_cast<std::int32_t>(local.tm_gmtoff)};
}

}  // namespace kvx
