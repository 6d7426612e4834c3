#pragma once

// A UsbBackend for reader tests: every pipe opens; the DATA pipe's reads hand
// out queued byte strings one per read (waiting up to the read's time-out for
// one to be queued), every other read times out.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device/LoggerContract.h"
#include "device/UsbBackend.h"

namespace kvx::test {

class FakeDataBackend final : public UsbBackend {
public:
    bool load() override { return true; }
    std::string_view loadError() const override { return {}; }
    std::uint32_t libraryVersion() const override { return 0x01000000; }
    std::string_view libraryName() const override { return "fake"; }
    bool detect(DeviceId) override { return true; }

    Handle open(DeviceId, std::uint8_t endpoint, Direction direction) override {
        std::lock_guard lock(mMutex);
        // Handles count up from 1. If the DATA pipe is opened for reading again, the new handle
        // gets the queue and reads on the old one time out.
        const Handle handle = ++mLastHandle;
        if (endpoint == logger::endpointNumber(logger::Pipe::Data) && direction == Direction::Read) mDataRead = handle;
        return handle;
    }
    Transfer write(Handle, const std::uint8_t*, std::uint32_t length, std::uint32_t) override {
        return {true, length, false};
    }
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override {
        std::unique_lock lock(mMutex);
        if (handle != mDataRead) {
            // Sleeping with the mutex held would block the DATA read and the test's own calls for
            // the whole time-out.
            lock.unlock();
            // Paces the device: a pipe with nothing to give takes its whole time-out.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return {};
        }
        // Raised before the wait gives up the mutex, so a test that sees 1 with an empty queue
        // knows the read is waiting.
        ++mReadsInProgress;
        const bool queued =
            mQueued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !mReads.empty(); });
        --mReadsInProgress;
        if (!queued) return {};
        const std::vector<std::uint8_t> bytes = std::move(mReads.front());
        mReads.pop_front();
        ++mReadsDone;
        // A string longer than the buffer is cut and its rest is lost, not kept for the next read:
        // of 600 bytes read with length 512, 88 are gone.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), length));
        std::copy_n(bytes.begin(), n, buffer);
        return {true, n, false};
    }
    // Does not wake a read in progress, which still ends with data or its time-out.
    void close(Handle) override {}
    void setDeviceChangeCallback(std::function<void()>) override {}

    // Copies the first `length` bytes, which must not be more than `bytes` has.
    template <typename Bytes>
    void queueRead(const Bytes& bytes, std::size_t length) {
        std::lock_guard lock(mMutex);
        mReads.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        mQueued.notify_all();
    }
    // One read that hands out bytes [first, end) of `bytes`.
    template <typename Bytes>
    void queueReadPart(const Bytes& bytes, std::size_t first, std::size_t end) {
        // `end` is exclusive: parts [0, 100) and [100, size) deliver one packet in two reads.
        std::lock_guard lock(mMutex);
        mReads.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                            bytes.begin() + static_cast<std::ptrdiff_t>(end));
        mQueued.notify_all();
    }
    std::size_t pendingReads() const {
        std::lock_guard lock(mMutex);
        return mReads.size();
    }
    // DATA reads that have begun and not yet returned.
    std::size_t readsInProgress() const {
        std::lock_guard lock(mMutex);
        return mReadsInProgress;
    }
    // Counts reads that handed out a string; time-outs are not included.
    std::size_t readsDone() const {
        std::lock_guard lock(mMutex);
        return mReadsDone;
    }

private:
    mutable std::mutex mMutex;  // guards everything below
    std::condition_variable mQueued;
    std::deque<std::vector<std::uint8_t>> mReads;
    Handle mLastHandle = 0;
    Handle mDataRead = kInvalidHandle;
    std::size_t mReadsDone = 0;
    std::size_t mReadsInProgress = 0;
};

}  // namespace kvx::test
