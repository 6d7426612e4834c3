#pragma once

#include <cstdint>
#include <span>

#include "simulator/ElmWriter.h"

namespace kvx::sim {

// Writes a Mode 03 / 07 answer (`service` 0x43 or 0x47) the way the car's bus
// delivers it (the writer's format decides the bus and the headers):
// - CAN: one message of the service byte, the code count, two bytes per code.
//   Up to 2 codes fit one frame; more come as several frames (with headers
//   off and auto formatting on: a byte-count line and segments "0:" (6 bytes),
//   "1:", ... (7 bytes each, the last padded with 00)).
// - other buses: messages of the service byte and three codes, padded with
//   0000; no codes is one message of zeros.
void writeTroubleCodes(ElmWriter& writer, std::uint8_t service, std::span<const std::uint16_t> codes, bool can,
                       int unit = 0);

}  // namespace kvx::sim
