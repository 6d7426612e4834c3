#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvx {

// What one file operation did: the bytes it moved and, when it stopped early
// for a failure, the errno value (0 = none; a read that ends at the end of the
// file has moved fewer bytes with error 0).
struct FileIoResult {
    std::size_t bytes = 0;
    int error = 0;
};

struct FileSizeResult {
    std::uint64_t bytes = 0;
    int error = 0;
};

// The few file operations the recording format needs. The writers only ever
// append: the header to an empty file, then whole blocks, then the trailer
// (one that replaces another is written after cutting the file to its blocks). The readers read at
// explicit offsets, so the display fill's windowed reload does not depend on
// where an earlier read left a position.
//
// Implementations: PosixRecordingFile (the program's files),
// MemoryRecordingFile (fuzzing and tests); a test may wrap either to inject
// failures.
class RecordingFile {
public:
    virtual ~RecordingFile() = default;

    // Writes `bytes` at the current position, all of them unless a failure
    // stops it; short writes of the system are continued.
    virtual FileIoResult write(std::span<const std::uint8_t> bytes) = 0;
    // Reads into `into` from `offset` until it is full, the file ends or a
    // failure stops it.
    virtual FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
    virtual FileSizeResult size() = 0;
    // Cuts the file to `bytes` and puts the position there. Returns 0 or errno.
    virtual int truncate(std::uint64_t bytes) = 0;
};

}  // namespace kvx
