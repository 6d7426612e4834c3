/*
 * A flag under a mutex carries the signal and the condition variable only wakes waiters, so a
 * set() made before wait() is still seen.
 */
#include "platform/Event.h"

namespace kvx {

Event::Event(bool manualReset, bool initiallySignalled) : mSignalled(initiallySignalled), mManualReset(manualReset) {}

WaitResult Event::wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mMutex);
    if (!waitUntilReady(lock, mChanged, timeoutMs, [this] { return mSignalled; })) return WaitResult::TimedOut;
    if (!mManualReset) mSignalled = false;
    return WaitResult::Signalled;
}

void Event::set() {
    {
        std::lock_guard lock(mMutex);
        mSignalled = true;
    }
    // Auto-reset wakes one thread, as only one can consume the signal.
    if (mManualReset)
        mChanged.notify_all();
    else
        mChanged.notify_one();
}

void Event::reset() {
    std::lock_guard lock(mMutex);
    mSignalled = false;
}

bool Event::isSet() const {
    std::lock_guard lock(mMutex);
    return mSignalled;
}

}  // namespace kvx
