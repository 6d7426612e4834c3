// A recording's trailer comes from outside: any bytes after the last block
// must parse to none, damaged or a sound trailer, and a sound one must read
// back the same after it is written again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "recording/RecordingTrailer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvx::RecordingMetadata metadata;
    const kvx::TrailerStatus status = kvx::parseTrailer(std::span<const std::uint8_t>(data, size), metadata);
    if (status != kvx::TrailerStatus::read) {
        if (!metadata.empty()) std::abort();  // written only when read
        return 0;
    }
    // Written again (texts cut to their room), it reads back as what was written.
    const std::vector<std::uint8_t> image = kvx::encodeTrailer(metadata);
    kvx::RecordingMetadata again;
    if (kvx::parseTrailer(image, again) != kvx::TrailerStatus::read) std::abort();
    if (kvx::encodeTrailer(again) != image) std::abort();
    // The math channel's texts were refused unless they fit their room: it reads back exactly.
    if (again.math != metadata.math) std::abort();
    return 0;
}
