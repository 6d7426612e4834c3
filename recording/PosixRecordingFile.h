#pragma once

#include <cerrno>
#include <string>

#include "recording/RecordingFile.h"

namespace kvx {

// What the opens return for a path that is not a regular file (a FIFO, a
// device, a socket, a directory): such a file is never a recording.
inline constexpr int kNotRegularFileError = EINVAL;

// A recording file on a POSIX file descriptor. "Without sharing" is an
// exclusive advisory lock (flock) taken on open, so a second opener of the
// same file, reading or writing, is refused while this one holds it. Only
// regular files open, and no open waits: a FIFO without a writer, a device or
// a socket is refused at once with kNotRegularFileError.
class PosixRecordingFile final : public RecordingFile {
public:
    PosixRecordingFile() = default;
    ~PosixRecordingFile() override;
    PosixRecordingFile(const PosixRecordingFile&) = delete;
    PosixRecordingFile& operator=(const PosixRecordingFile&) = delete;
    PosixRecordingFile(PosixRecordingFile&& other) noexcept;
    PosixRecordingFile& operator=(PosixRecordingFile&& other) noexcept;

    // Opens an existing file for reading only. Returns 0 or errno (EWOULDBLOCK
    // when another opener holds it, kNotRegularFileError for anything but a
    // regular file); a file open before is closed first.
    int openForReading(const std::string& path);
    // Opens or creates a file for reading and writing and empties it, position
    // 0. Returns 0 or errno; an existing file held by another opener, or one
    // that is not a regular file, is left as it is.
    int create(const std::string& path);
    // Opens an existing file for reading and writing as it is, position 0
    // (a trailer replaced after truncate()). Returns 0 or errno as above.
    int openForWriting(const std::string& path);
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
