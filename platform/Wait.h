#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kvx {

// Time-out value meaning "wait until signalled".
inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

enum class WaitResult { Signalled, TimedOut };

// The wait behind Semaphore and Event: until `ready` holds or `timeoutMs` has
// passed (never, for kWaitForever). `lock` holds the object's mutex. True when
// `ready` held.
template <typename Ready>
bool waitUntilReady(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, std::uint32_t timeoutMs,
                    Ready ready) {
    if (timeoutMs == kWaitForever) {
        changed.wait(lock, ready);
        return true;
    }
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace kvx
