#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx {

// Framing of the OBD pipe. A request to the interpreter is "R", the text length
// n, then n text bytes (CR LF included): n + 2 bytes, at most 64. A packet from
// the logger carries interpreter output from byte 2 on; bytes 0 and 1 carry no text.

// Builds a request packet in `out` (kObdPacketMax bytes); returns its length,
// or 0 when the text does not fit (more than 62 bytes).
inline std::size_t buildObdRequest(std::string_view text, std::uint8_t* out) {
    if (text.size() > logger::kObdTextMax) return 0;
    out[0] = logger::kObdRequest;
    out[1] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[logger::kObdHeaderBytes + i] = static_cast<std::uint8_t>(text[i]);
    return text.size() + logger::kObdHeaderBytes;
}

// The interpreter output carried by a packet of `count` bytes read from the OBD
// pipe: bytes 2 .. count - 1. Empty for packets of 2 bytes or fewer; a count
// above the packet size is cut to it.
inline std::string_view obdPacketText(const std::uint8_t* packet, std::size_t count) {
    if (count > logger::kObdPacketMax) count = logger::kObdPacketMax;
    if (count <= logger::kObdHeaderBytes) return {};
    return {reinterpret_cast<const char*>(packet) + logger::kObdHeaderBytes, count - logger::kObdHeaderBytes};
}

}  // namespace kvx
