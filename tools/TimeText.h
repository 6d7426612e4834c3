#pragma once

#include <cstdint>
#include <string>

namespace kvx::cli {

// "hh:mm:ss.uuuuuu" of a duration in microseconds (hours not cut at 24).
std::string clockText(std::uint64_t micros);

}  // namespace kvx::cli
