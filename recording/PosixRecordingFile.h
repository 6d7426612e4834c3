#pragma once

#include <string>

#include "recording/RecordingFile.h"

namespace kvx {

// A recording file on a POSIX file descriptor. "Without sharing" is an
// exclusive advisory lock (flock) taken on open, so a second opener of the
// same file, reading or writing, is refused while this one holds it.
class PosixRecordingFile final : public RecordingFile {
public:
    PosixRecordingFile() = default;
    ~PosixRecordingFile() override;
    PosixRecordingFile(const PosixRecordingFile&) = delete;
    PosixRecordingFile& operator=(const PosixRecordingFile&) = delete;
    PosixRecordingFile(PosixRecordingFile&& other) noexcept;
    PosixRecordingFile& operator=(PosixRecordingFile&& other) noexcept;

    // Opens an existing file for reading only. Returns 0 or errno (EWOULDBLOCK
    // when another opener holds it); a file open before is closed first.
    int openForReading(const std::string& path);
    // Opens or creates a file for reading and writing and empties it, position
    // 0. Returns 0 or errno; an existing file held by another opener is left
    // as it is.
    int create(const std::string& path);
    void close();
    bool isOpen() const { return mFd >= 0; }
    const std::string& path() const { return mPath; }

    FileIoResult write(std::span<const std::uint8_t> bytes) override;
    FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    FileSizeResult size() override;
    int truncate(std::uint64_t bytes) override;

private:
    int openLocked(const std::string& path, int flags);

    int mFd = -1;
    std::string mPath;
};

}  // namespace kvx
