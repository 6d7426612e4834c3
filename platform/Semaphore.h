#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Wait.h"

namespace kvx {

// A counting semaphore with a maximum count and timed waits. Used with count 1
// and maximum 1 as a lock that a wait can give up on. It is owned by whoever
// owns the data it guards and handed to the threads that take it.
class Semaphore {
public:
    Semaphore(long initialCount, long maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    [[nodiscard]] WaitResult wait(std::uint32_t timeoutMs);
    // Adds one to the count; returns false when the count is already at its maximum.
    bool release();
    long count() const;

private:
    mutable std::mutex mMutex;  // guards mCount
    std::condition_variable mChanged;
    long mCount;
    const long mMaximum;
};

// Holds a semaphore for the lifetime of the guard once wait() succeeded.
class SemaphoreGuard {
public:
    SemaphoreGuard(Semaphore& semaphore, std::uint32_t timeoutMs)
        : mSemaphore(semaphore), mHeld(semaphore.wait(timeoutMs) == WaitResult::Signalled) {}
    ~SemaphoreGuard() {
        if (mHeld) mSemaphore.release();
    }
    SemaphoreGuard(const SemaphoreGuard&) = delete;
    SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;
    bool held() const { return mHeld; }

private:
    Semaphore& mSemaphore;
    bool mHeld;
};

}  // namespace kvx
