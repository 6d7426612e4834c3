/*
 * Lays out a trouble-code answer in one of two shapes, picked by `can`. The CAN shape sends a
 * count and the codes in one message; the other sends fixed-size messages of three codes. Both put
 * each code's high byte first.
 */
#include "simulator/TroubleCodeFrames.h"

#include <array>

namespace kvx::sim {

namespace {

constexpr std::size_t kMaxCodes = 126;  // a message of at most 255 bytes
constexpr std::size_t kCodesPerIsoLine = 3;

void writeCan(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes, int unit) {
    std::array<std::uint8_t, 2 + 2 * kMaxCodes> message{service};
    // Codes past the 126th are dropped; the count byte is taken after the cut, so it matches what
    // is sent.
    const std::size_t count = codes.size() < kMaxCodes ? codes.size() : kMaxCodes;
    message[1] = static_cast<std::uint8_t>(count);
    for (std::size_t k = 0; k < count; ++k) {
        message[2 + 2 * k] = static_cast<std::uint8_t>(codes[k] >> 8);
        message[3 + 2 * k] = static_cast<std::uint8_t>(codes[k]);
    }
    writer.message(message.data(), 2 + 2 * count, unit);
}

void writeIso(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes, int unit) {
    std::size_t at = 0;
    do {
        // Zeroed anew on each pass, which gives the padding: four codes make two messages, the
        // second ending in four zero bytes.
        std::array<std::uint8_t, 1 + 2 * kCodesPerIsoLine> line{service};
        for (std::size_t k = 0; k < kCodesPerIsoLine && at < codes.size(); ++k, ++at) {
            line[1 + 2 * k] = static_cast<std::uint8_t>(codes[at] >> 8);
            line[2 + 2 * k] = static_cast<std::uint8_t>(codes[at]);
        }
        writer.message(line.data(), line.size(), unit);
    } while (at < codes.size());
}

}  // namespace

void writeTroubleCodes(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes, bool can,
                       int unit) {
    if (can)
        writeCan(writer, service, codes, unit);
    else
        writeIso(writer, service, codes, unit);
}

}  // namespace kvx::sim
