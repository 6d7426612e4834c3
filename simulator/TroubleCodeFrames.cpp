/*
 * Turns a list of trouble codes into the lines of a service answer, framed for CAN or for the
 * other buses. writeTroubleCodes picks the framing; both helpers send their bytes through the
 * caller's ElmWriter and keep nothing between calls.
 */
#include "simulator/TroubleCodeFrames.h"

#include <algorithm>
#include <array>

namespace kvx::sim {

namespace {

constexpr std::size_t kSingleFrameBytes = 7;  // CAN single frame payload
constexpr std::size_t kFirstFrameBytes = 6;
constexpr std::size_t kNextFrameBytes = 7;
constexpr std::size_t kCodesPerIsoLine = 3;

// byteAt presents the answer as one run of bytes, so the framing can cut it anywhere. Three codes
// make 8 bytes: a count line of 8, six bytes in segment 0, then two bytes and five zeros in
// segment 1.
void writeCan(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes) {
    const std::size_t total = 2 + 2 * codes.size();
    const auto byteAt = [&](std::size_t i) -> std::uint8_t {
        if (i == 0) return service;
        if (i == 1) return static_cast<std::uint8_t>(codes.size());
        const std::uint16_t code = codes[(i - 2) / 2];
        return static_cast<std::uint8_t>(i % 2 == 0 ? code >> 8 : code);
    };
    std::array<std::uint8_t, kNextFrameBytes> frame{};
    if (total <= kSingleFrameBytes) {
        for (std::size_t i = 0; i < total; ++i) frame[i] = byteAt(i);
        writer.bytesLine(frame.data(), total);
        return;
    }
    writer.countLine(total);
    std::size_t next = 0;
    for (std::size_t segment = 0; next < total; ++segment) {
        const std::size_t size = segment == 0 ? kFirstFrameBytes : kNextFrameBytes;
        for (std::size_t i = 0; i < size; ++i, ++next) frame[i] = next < total ? byteAt(next) : 0;
        // The segment number is four bits wide, so the 17th segment is numbered 0 again.
        writer.segmentLine(segment & 0xF, frame.data(), size);
    }
}

void writeIso(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes) {
    std::size_t at = 0;
    // The test comes last so that an empty list still sends one line.
    do {
        std::array<std::uint8_t, 1 + 2 * kCodesPerIsoLine> line{service};
        for (std::size_t k = 0; k < kCodesPerIsoLine && at < codes.size(); ++k, ++at) {
            line[1 + 2 * k] = static_cast<std::uint8_t>(codes[at] >> 8);
            line[2 + 2 * k] = static_cast<std::uint8_t>(codes[at]);
        }
        writer.bytesLine(line.data(), line.size());
    } while (at < codes.size());
}

}  // namespace

void writeTroubleCodes(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes, bool can) {
    if (can)
        writeCan(writer, service, codes);
    else
        writeIso(writer, service, codes);
}

}  // namespace kvx::sim
