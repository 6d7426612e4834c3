/*
 * Takes a packet apart into 64 chunks of 64 bytes: 56 high bytes, seven bytes of low bits, one
 * side byte.
 */
#include "PacketUnpacker.h"

namespace kvx::sim::test {

UnpackedPacket unpackPacket(const std::uint8_t* packet) {
    UnpackedPacket out;
    for (int c = 0; c < 64; ++c) {
        const std::uint8_t* chunk = packet + 64 * c;
        for (int s = 0; s < 56; ++s) {
            // Reading 10 has its low bit in byte 57, bit 2; with high byte 0x80 and that bit set
            // it is 257.
            const int lowBit = (chunk[56 + s / 8] >> (s % 8)) & 1;
            out.readings[static_cast<std::size_t>(56 * c + s)] = static_cast<std::uint16_t>(2 * chunk[s] + lowBit);
        }
        out.side[static_cast<std::size_t>(c)] = chunk[63];
    }
    return out;
}

std::string UnpackedPacket::sideText() const {
    std::string text;
    for (std::uint8_t c : side)
        if (c != 0) text.push_back(static_cast<char>(c));
    return text;
}

}  // namespace kvx::sim::test
