#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kvx {

// Where the program learns how much physical memory is free.
class MemoryStatus {
public:
    virtual ~MemoryStatus() = default;
    // Available physical memory in bytes; 0 when it cannot be read.
    virtual std::uint64_t availablePhysicalBytes() const = 0;
};

// Reads `MemAvailable` from /proc/meminfo.
class ProcMemoryStatus final : public MemoryStatus {
public:
    std::uint64_t availablePhysicalBytes() const override;
};

// A fixed value, for tests.
class FixedMemoryStatus final : public MemoryStatus {
public:
    explicit FixedMemoryStatus(std::uint64_t bytes) : mBytes(bytes) {}
    std::uint64_t availablePhysicalBytes() const override { return mBytes; }

private:
    std::uint64_t mBytes;
};

// The `MemAvailable` line of a /proc/meminfo text, in bytes.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

}  // namespace kvx
