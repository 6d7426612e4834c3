#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/LoggerContract.h"

namespace kvx::sim::test {

// A plain reading of one DATA packet, written from the packet layout and kept
// separate from the simulator's packing: 3584 9-bit readings and the side channel.
struct UnpackedPacket {
    std::array<std::uint16_t, logger::kSamplesPerPacket> readings{};
    std::array<std::uint8_t, logger::kChunksPerPacket> side{};
    // The side-channel characters of the packet, zeros left out.
    std::string sideText() const;
};

UnpackedPacket unpackPacket(const std::uint8_t* packet);

}  // namespace kvx::sim::test
