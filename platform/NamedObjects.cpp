/*
 * Builds a counting semaphore and an event on a mutex and a condition variable, and lets threads
 * share them by name. Create and open calls go to one registry per kind, which hands out shared
 * handles and keeps only weak ones. Waiters block in waitFor() until their condition holds, then
 * take the count or signal under the same lock; release() and set() change that state and notify
 * after unlocking.
 */
#include "platform/NamedObjects.h"

#include <map>

namespace kvx {
namespace {

// The caller holds `lock`. It is dropped while blocked and held again on return, so the caller can
// consume what `ready` saw before another thread does. A time-out of 0 is a poll.
template <typename Rep>
bool waitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint32_t timeoutMs, Rep ready) {
    // Taken as milliseconds, this value would end the wait after about 49.7 days.
    if (timeoutMs == kWaitForever) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Named objects by kind; weak entries so that a name dies with its last handle.
template <typename T>
class Registry {
public:
    template <typename Make>
    std::shared_ptr<T> createOrOpen(std::string_view name, Make make) {
        // Held across make(), so two threads creating the same name at once get the same object.
        std::lock_guard lock(mMutex);
        // A new name gets an empty entry here. Locking that gives null, just as for an object that
        // has died, so both cases go on to make().
        auto& slot = mObjects[std::string(name)];
        if (auto alive = slot.lock()) return alive;
        auto made = make();
        slot = made;
        return made;
    }
    std::shared_ptr<T> open(std::string_view name) {
        std::lock_guard lock(mMutex);
        auto it = mObjects.find(std::string(name));
        return it == mObjects.end() ? nullptr : it->second.lock();
    }

private:
    std::mutex mMutex;  // guards mObjects
    std::map<std::string, std::weak_ptr<T>> mObjects;
};

Registry<Semaphore>& semaphores() {
    static Registry<Semaphore> registry;
    return registry;
}
Registry<Event>& events() {
    static Registry<Event> registry;
    return registry;
}

}  // namespace

Semaphore::Semaphore(long initialCount, long maximumCount) : mCount(initialCount), mMaximum(maximumCount) {}

WaitResult Semaphore::wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mMutex);
    if (!waitFor(lock, mChanged, timeoutMs, [this] { return mCount > 0; })) return WaitResult::TimedOut;
    --mCount;
    return WaitResult::Signalled;
}

bool Semaphore::release() {
    {
        std::lock_guard lock(mMutex);
        // With a maximum of 1 and a count of 1, a further release changes nothing and wakes
        // nobody.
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

Event::Event(bool manualReset, bool initiallySignalled) : mSignalled(initiallySignalled), mManualReset(manualReset) {}

WaitResult Event::wait(std::uint32_t timeoutMs) {
    std::unique_lock lock(mMutex);
    if (!waitFor(lock, mChanged, timeoutMs, [this] { return mSignalled; })) return WaitResult::TimedOut;
    // Still under the lock, so one signal lets a single auto-reset waiter through.
    if (!mManualReset) mSignalled = false;
    return WaitResult::Signalled;
}

void Event::set() {
    {
        std::lock_guard lock(mMutex);
        mSignalled = true;
    }
    // A manual-reset signal stays, so all waiters can pass; an auto-reset signal is used up by
    // one, so waking more would be pointless.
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

std::shared_ptr<Semaphore> createSemaphore(std::string_view name, long initialCount, long maximumCount) {
    return semaphores().createOrOpen(name, [&] { return std::make_shared<Semaphore>(initialCount, maximumCount); });
}

std::shared_ptr<Semaphore> openSemaphore(std::string_view name) { return semaphores().open(name); }

std::shared_ptr<Event> createEvent(std::string_view name, bool manualReset, bool initiallySignalled) {
    return events().createOrOpen(name, [&] { return std::make_shared<Event>(manualReset, initiallySignalled); });
}

std::shared_ptr<Event> openEvent(std::string_view name) { return events().open(name); }

}  // namespace kvx
