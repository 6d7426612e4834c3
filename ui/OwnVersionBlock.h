#pragma once

#include <cstdint>
#include <span>

namespace kvx {

// The version information block compiled into this program (generated from the
// project version by CMake); the same bytes sit in the ELF section "kvx_version".
std::span<const std::uint8_t> ownVersionBlock();

}  // namespace kvx
