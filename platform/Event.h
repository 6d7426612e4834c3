#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Wait.h"

namespace kvx {

// An event that is either manual-reset (stays signalled until reset) or
// auto-reset (one successful wait consumes the signal). It is owned by whoever
// owns what it announces and handed to the threads that wait on it.
class Event {
public:
    Event(bool manualReset, bool initiallySignalled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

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

}  // namespace kvx
