#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// Finds one named section of a little-endian ELF file (32 or 64 bit) and returns
// its bytes. Only the headers and the wanted section are read, so a large
// program file costs a few small reads. Malformed files give nullopt.
class ElfSection {
public:
    // Reads `size` bytes at `offset` into `out`; false when they are not there.
    using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, std::uint8_t* out)>;

    static std::optional<std::vector<std::uint8_t>> fromFile(const std::string& path, std::string_view name);
    static std::optional<std::vector<std::uint8_t>> fromImage(std::span<const std::uint8_t> image,
                                                              std::string_view name);
    static std::optional<std::vector<std::uint8_t>> find(const ReadAt& read, std::string_view name);

    // Sections larger than this are not returned (the version block is a few hundred bytes).
    static constexpr std::uint64_t kMaxSectionSize = 1u << 20;
};

}  // namespace kvx
