/*
 * Keeps a count under a mutex: wait() blocks until it is positive and takes one, release() gives
 * one back and wakes one waiter.
 */
#include "platform/Semaphore.h"

namespace kvx {

Semaphore::Semaphore(long initialCount, long maximumCount) : mCount(initialCount), mMaximum(maximumCount) {}

WaitResult Semaphore::wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mMutex);
    if (!waitUntilReady(lock, mChanged, timeoutMs, [this] { return mCount > 0; })) return WaitResult::TimedOut;
    // The lock is held again here, so the count is still positive and cannot drop below zero.
    --mCount;
    return WaitResult::Signalled;
}

bool Semaphore::release() {
    {
        std::lock_guard lock(mMutex);
        if (mCount >= mMaximum) return false;
        ++mCount;
    }
    mChanged.notify_one();
    return true;
}

long Semaphore::count() const {
    std::lock_guard lock(mMutex);
    return mCount;
}

}  // namespace kvx
