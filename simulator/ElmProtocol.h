#pragma once

#include <string_view>

namespace kvx::sim::elmprotocol {

// Protocol numbers as in ATSP: 0 automatic, 1..9 the OBD-II buses, A..C the others.
constexpr int kAutomatic = 0;
constexpr int kLast = 0xC;

// The interpreter's own name of a protocol ("ISO 15765-4 (CAN 11/500)"); "" for 0.
std::string_view name(int protocol);
bool isCan(int protocol);
// CAN with 29-bit identifiers (7, 9 and A).
bool isCan29(int protocol);
// ISO 14230 (KWP): the message length is in the header's format byte.
bool hasLengthInHeader(int protocol);
// ISO 9141-2 and both KWP inits show "BUS INIT: ..." when a fixed protocol opens.
bool hasBusInit(int protocol);

}  // namespace kvx::sim::elmprotocol
