/*
 * Collects output in a memory buffer and passes it to a temporary file when the buffer fills.
 * write() copies into the buffer, while reserve() followed by commitReserved() lets a caller fill
 * it directly. commit() drains the buffer and gives the file its final name; until that succeeds,
 * destruction deletes the temporary.
 */
#include "export/AtomicOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "export/CliError.h"

namespace kvx::cli {

namespace {

CliError writeError(const std::string& path, int error) {
    return CliError(kExitFailed, "writing '" + path + "' failed: " + std::strerror(error));
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::string targetPath)
    : mTargetPath(std::move(targetPath)), mBuffer(std::make_unique<char[]>(kBufferBytes)) {
    const std::size_t slash = mTargetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mTargetPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? mTargetPath : mTargetPath.substr(slash + 1);
    // Same folder as the target, since rename() cannot cross file systems: "out/a.csv" is written
    // as "out/.a.csv.partial-" plus six characters.
    std::string pattern = folder + "." + name + ".partial-XXXXXX";
    std::vector<char> writable(pattern.begin(), pattern.end());
    writable.push_back('\0');
    mFd = ::mkstemp(writable.data());
    if (mFd < 0) throw badInput("cannot create '" + mTargetPath + "': " + std::strerror(errno));
    mTempPath = writable.data();
    // mkstemp creates the file for its owner alone; umask can only be read by setting it, and a
    // mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(mFd, 0666 & ~mask);
}

AtomicOutputFile::~AtomicOutputFile() {
    if (mFd >= 0) ::close(mFd);
    if (!mCommitted) ::unlink(mTempPath.c_str());
}

// Precondition: `bytes` is at most kBufferBytes, as a flush can free no more.
char* AtomicOutputFile::reserve(std::size_t bytes) {
    if (kBufferBytes - mUsed < bytes) flush();
    return mBuffer.get() + mUsed;
}

void AtomicOutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (mUsed == kBufferBytes) flush();
        const std::size_t n = std::min(bytes.size(), kBufferBytes - mUsed);
        std::memcpy(mBuffer.get() + mUsed, bytes.data(), n);
        mUsed += n;
        bytes.remove_prefix(n);
    }
}

void AtomicOutputFile::flush() {
    std::size_t done = 0;
    while (done < mUsed) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`.
        const ssize_t n = ::write(mFd, mBuffer.get() + done, mUsed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw writeError(mTargetPath, n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    mFlushed += mUsed;
    mUsed = 0;
}

void AtomicOutputFile::releaseDescriptor() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

void AtomicOutputFile::commit() {
    if (mFd >= 0) {
        flush();
        if (::fsync(mFd) != 0 && errno != EINVAL) throw writeError(mTargetPath, errno);
        const int closed = ::close(mFd);
        // Cleared before the throw below, so the destructor does not close the descriptor a second
        // time.
        mFd = -1;
        if (closed != 0) throw writeError(mTargetPath, errno);
    }
    if (::rename(mTempPath.c_str(), mTargetPath.c_str()) != 0) throw writeError(mTargetPath, errno);
    mCommitted = true;
}

}  // namespace kvx::cli
