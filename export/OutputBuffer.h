#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx::cli {

// Where an export writes its bytes: straight into a buffer the output owns,
// so a row costs no copy and no allocation.
class OutputBuffer {
public:
    virtual ~OutputBuffer() = default;
    // Room for at least `bytes` more bytes (at most 64 KiB at a time).
    virtual char* reserve(std::size_t bytes) = 0;
    // The bytes up to `end` (inside the last reserved room) are written.
    virtual void commitReserved(char* end) = 0;
    virtual std::uint64_t bytesWritten() const = 0;
};

}  // namespace kvx::cli
