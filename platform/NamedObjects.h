#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kvx {

// Time-out value meaning "wait until signalled".
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum class WaitResult { Signalled, TimedOut };

// A counting semaphore with a maximum count and timed waits.
class Semaphore {
public:
    Semaphore(long initialCount, long maximumCount);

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

// An event that is either manual-reset (stays signalled until reset) or
// auto-reset (one successful wait consumes the signal).
class Event {
public:
    Event(bool manualReset, bool initiallySignalled);

    [[nodiscard]] WaitResult wait(std::uint32_t timeoutMs);
    void set();
    void reset();
    bool isSet() const;

private:
    mutable std::mutex mMutex;  // guards mSignalled
    std::condition_variable mChanged;
    bool mSignalled;
    const bool mManualReset;
};

// Process-wide registry of named semaphores and events. An object lives as
// long as one handle (shared_ptr) to it exists; creating a name that is alive
// opens the existing object and ignores the initial values, so every thread
// can create-or-open the same object by its name.
std::shared_ptr<Semaphore> createSemaphore(std::string_view name, long initialCount, long maximumCount);
std::shared_ptr<Semaphore> openSemaphore(std::string_view name);  // null when no such object lives
std::shared_ptr<Event> createEvent(std::string_view name, bool manualReset, bool initiallySignalled);
std::shared_ptr<Event> openEvent(std::string_view name);  // null when no such object lives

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
