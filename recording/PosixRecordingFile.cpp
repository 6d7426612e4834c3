#include "recording/PosixRecordingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kvx {

PosixRecordingFile::~PosixRecordingFile() { close(); }

// The source is left with -1, so its destructor cannot close the descriptor, and with it the lock,
// that now belongs here.
PosixRecordingFile::PosixRecordingFile(PosixRecordingFile&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)), mPath(std::move(other.mPath)) {}

// Without the self check, assigning an object to itself would close its own file.
PosixRecordingFile& PosixRecordingFile::operator=(PosixRecordingFile&& other) noexcept {
    if (this != &other) {
        close();
        mFd = std::exchange(other.mFd, -1);
        mPath = std::move(other.mPath);
    }
    return *this;
}

int PosixRecordingFile::openLocked(const std::string& path, int flags) {
    close();
    // O_NONBLOCK: a FIFO without a writer would otherwise hold open() until one
    // comes. The file kind is known only once it is open; then the descriptor
    // goes back to blocking reads and writes.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ENXIO: a socket, or a device with nothing behind it; EISDIR: a directory opened for writing.
        return errno == ENXIO || errno == EISDIR ? kNotRegularFileError : errno;
    }
    const auto refuse = [fd](int error) {
        ::close(fd);
        return error;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(errno);
    if (!S_ISREG(st.st_mode)) return refuse(kNotRegularFileError);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return refuse(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(errno);
    mFd = fd;
    mPath = path;
    return 0;
}

int PosixRecordingFile::openForReading(const std::string& path) { return openLocked(path, O_RDONLY); }

int PosixRecordingFile::openForWriting(const std::string& path) { return openLocked(path, O_RDWR); }

int PosixRecordingFile::create(const std::string& path) {
    // Truncated only once the lock is ours, so a file that someone else holds
    // keeps its contents.
    if (const int error = openLocked(path, O_RDWR | O_CREAT); error != 0) return error;
    if (const int error = truncate(0); error != 0) {
        close();
        return error;
    }
    return 0;
}

void PosixRecordingFile::close() {
    if (mFd >= 0) ::close(mFd);  // closing drops the lock
    mFd = -1;
    mPath.clear();
}

// On failure the result still carries the bytes written before it, so a caller can tell how far
// the file grew.
FileIoResult PosixRecordingFile::write(std::span<const std::uint8_t> bytes) {
    FileIoResult result;
    if (mFd < 0) return {0, EBADF};
    while (result.bytes < bytes.size()) {
        const ssize_t n = ::write(mFd, bytes.data() + result.bytes, bytes.size() - result.bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            break;
        }
        if (n == 0) {  // no progress and no errno: treat as a full device
            result.error = ENOSPC;
            break;
        }
        result.bytes += static_cast<std::size_t>(n);
    }
    return result;
}

FileIoResult PosixRecordingFile::readAt(std::uint64_t offset, std::span<std::uint8_t> into) {
    FileIoResult result;
    if (mFd < 0) return {0, EBADF};
    while (result.bytes < into.size()) {
        const ssize_t n = ::pread(mFd, into.data() + result.bytes, into.size() - result.bytes,
                                  static_cast<off_t>(offset + result.bytes));
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            break;
        }
        if (n == 0) break;  // end of file
        result.bytes += static_cast<std::size_t>(n);
    }
    return result;
}

FileSizeResult PosixRecordingFile::size() {
    if (mFd < 0) return {0, EBADF};
    struct stat st {};
    if (::fstat(mFd, &st) != 0) return {0, errno};
    return {static_cast<std::uint64_t>(st.st_size), 0};
}

int PosixRecordingFile::truncate(std::uint64_t bytes) {
    if (mFd < 0) return EBADF;
    if (::ftruncate(mFd, static_cast<off_t>(bytes)) != 0) return errno;
    // ftruncate() does not move the position. After 5000 written bytes, truncate(1612) without
    // this seek would let the next write land at 5000 and leave a gap of zeros.
    if (::lseek(mFd, static_cast<off_t>(bytes), SEEK_SET) < 0) return errno;
    return 0;
}

}  // namespace kvx
