#pragma once

#include <cstdint>
#include <string>

namespace kvx::test {

// Writes a small valid recording at `path`: the header for `channels` channels
// and `blocks` blocks whose samples follow a fixed pattern. False when the file
// cannot be written.
bool writeTestRecording(const std::string& path, std::uint32_t channels, std::uint64_t blocks);

}  // namespace kvx::test
