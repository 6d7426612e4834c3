#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvx::sim {

// The readiness monitors by the names scenarios use (the program's JSON names
// them the same), and where each sits in the stand-in's monitor bits: bit k < 3
// in byte B of Mode 01 PID 01 (misfire, fuel system, components), bit 8 + k
// in bytes C and D. The kind of engine decides which names exist.
std::optional<unsigned> readinessBit(std::string_view name, bool compressionIgnition);

// Every monitor bit of the engine's kind.
std::uint16_t readinessBits(bool compressionIgnition);

}  // namespace kvx::sim
