#pragma once

// Waiting in core tests for a state another thread brings about, where no
// event announces it (a counter, a flag, a ring's indices): the condition is
// looked at every millisecond until it holds or the limit passes. The wait ends
// on the state itself, never after a time that is hoped to be enough.

#include <chrono>
#include <thread>

namespace kvx::test {

// True as soon as `done()` holds; false if it still does not after `limit`.
template <class Condition>
bool waitUntil(Condition&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace kvx::test
