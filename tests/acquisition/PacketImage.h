#pragma once

// Builds raw DATA packets for tests: 3584 9-bit readings in stream order and
// up to 64 side-channel characters, one per chunk from chunk 0 on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx::test {

using Packet = std::array<std::uint8_t, logger::kPacketSize>;

inline void setReading(Packet& packet, std::size_t sample, std::uint16_t reading) {
    const std::size_t chunk = sample / logger::kSamplesPerChunk;
    const std::size_t s = sample % logger::kSamplesPerChunk;
    std::uint8_t* base = packet.data() + chunk * logger::kChunkSize;
    base[s] = static_cast<std::uint8_t>(reading >> 1);
    std::uint8_t& low = base[logger::kLowBitsOffset + s / 8];
    const auto bit = static_cast<std::uint8_t>(1u << (s % 8));
    low = static_cast<std::uint8_t>((reading & 1) ? (low | bit) : (low & ~bit));
}

// Puts `text` into the side-channel bytes of consecutive chunks; the other chunks carry 0.
inline void setSideText(Packet& packet, std::string_view text) {
    for (std::size_t c = 0; c < logger::kChunksPerPacket; ++c)
        packet[c * logger::kChunkSize + logger::kSideChannelOffset] =
            c < text.size() ? static_cast<std::uint8_t>(text[c]) : 0;
}

template <typename ReadingOf>
Packet makePacket(ReadingOf readingOf, std::string_view sideText = {}) {
    Packet packet{};
    for (std::size_t k = 0; k < logger::kSamplesPerPacket; ++k) setReading(packet, k, readingOf(k));
    setSideText(packet, sideText);
    return packet;
}

}  // namespace kvx::test
