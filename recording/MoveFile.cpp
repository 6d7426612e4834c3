/*
 * Renames the file and, when the kernel answers that source and target lie on different file
 * systems, copies the bytes instead. The copy runs through one heap buffer, is flushed and closed,
 * and only then is the source removed. Errors travel up as errno values, with 0 for success.
 */
#include "recording/MoveFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace kvx {
namespace {

constexpr std::size_t kCopyChunkBytes = 1 << 20;

class Fd {
public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd() {
        if (mFd >= 0) ::close(mFd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return mFd; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close it
    // a second time.
    int release() {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd;
};

// write() may accept fewer bytes than asked, so the loop advances by what was taken until nothing
// is left.
int writeAll(int fd, const char* data, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return 0;
}

int copyContents(int in, int out) {
    const auto buffer = std::make_unique<char[]>(kCopyChunkBytes);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kCopyChunkBytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (const int error = writeAll(out, buffer.get(), static_cast<std::size_t>(n)); error != 0) return error;
    }
}

int copyThenRemove(const std::string& from, const std::string& to) {
    const Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return errno;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0) return errno;
    int error = copyContents(in.get(), out.get());
    // The source is deleted afterwards, so the data must have reached the device first.
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    // Closed by hand because close() can report a late write error, which the destructor would
    // drop. An earlier error takes precedence.
    if (::close(out.release()) != 0 && error == 0) error = errno;
    if (error != 0) {
        (void)::unlink(to.c_str());
        return error;
    }
    if (::unlink(from.c_str()) != 0) return errno;
    return 0;
}

}  // namespace

int moveFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    if (errno != EXDEV) return errno;
    return copyThenRemove(from, to);
}

}  // namespace kvx
