/*
 * Creates a FIFO, a socket file and a directory in a folder and lists them with a system device,
 * and separately runs a timed guard thread over such a folder. The folder must exist and the names
 * be unused, because a failed FIFO or socket throws. The guard's thread and its owner share two
 * flags under one mutex.
 */
#include "support/NonRegularFiles.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace kvx::test {
namespace {

std::string socketAt(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The copy includes the terminating null, so a text exactly as long as sun_path is already too
    // long.
    if (text.size() >= sizeof(address.sun_path)) throw std::runtime_error("socket path too long: " + text);
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        throw std::runtime_error("cannot bind a socket at " + text);
    ::close(fd);  // the socket file stays; nobody listens on it
    return text;
}

}  // namespace

std::vector<NonRegularFile> makeNonRegularFiles(const std::filesystem::path& folder) {
    const std::filesystem::path fifo = folder / "pipe.VNdat";
    if (::mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("cannot make a FIFO at " + fifo.string());
    const std::filesystem::path directory = folder / "folder.VNdat";
    std::filesystem::create_directory(directory);
    return {{"FIFO", fifo.string()},
            {"device", "/dev/zero"},
            {"socket", socketAt(folder / "socket.VNdat")},
            {"directory", directory.string()}};
}

FifoRelease::FifoRelease(const std::filesystem::path& folder, int limitMs) {
    // The folder is captured by value, since the thread outlives the constructor's argument.
    mThread = std::thread([this, folder, limitMs] {
        std::unique_lock lock(mMutex);
        if (mChanged.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return mDone; })) return;
        // The lock is held through the scan, so released() answers only after it has finished.
        mReleased = true;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking
            // the guard.
            if (!entry.is_fifo()) continue;
            // A writer lets a reader waiting in open() go on (to an empty read).
            const int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    });
}

FifoRelease::~FifoRelease() {
    {
        // Setting the flag under the lock keeps the thread from missing it between its check and
        // its sleep.
        std::lock_guard lock(mMutex);
        mDone = true;
    }
    mChanged.notify_all();
    mThread.join();
}

bool FifoRelease::released() const {
    std::lock_guard lock(mMutex);
    return mReleased;
}

}  // namespace kvx::test
