#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx::test {

// Paths that are no regular file, for the tests of the opens that must refuse
// them without waiting: a FIFO, a device, a socket and a directory, made in
// `folder` (the device is /dev/zero).
struct NonRegularFile {
    const char* kind;
    std::string path;
};
std::vector<NonRegularFile> makeNonRegularFiles(const std::filesystem::path& folder);

// While it lives, a guard that gives up waiting for a blocked opener of the
// FIFOs in `folder`: after `limitMs` it opens each for writing, which lets an
// open() that waits for a writer return, so a regression fails its test
// instead of hanging it. released() tells whether it had to.
class FifoRelease {
public:
    FifoRelease(const std::filesystem::path& folder, int limitMs = 10000);
    ~FifoRelease();
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;
    bool released() const;

private:
    mutable std::mutex mMutex;  // guards mDone and mReleased
    std::condition_variable mChanged;
    bool mDone = false;
    bool mReleased = false;
    std::thread mThread;
};

}  // namespace kvx::test
