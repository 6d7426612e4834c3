#pragma once

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "obd/ObdTransport.h"
#include "simulator/Elm327Interpreter.h"
#include "simulator/Scenario.h"

namespace kvx::test {

// An ObdTransport straight to the stand-in interpreter, in memory: what a
// serial adapter is to the link, without a port. `vanish()` is the adapter
// unplugged (the link's read returns and the transport is gone), `revive()`
// plugs a fresh one in.
class InterpreterTransport final : public ObdTransport, private sim::InterpreterOutput {
public:
    explicit InterpreterTransport(std::string goneText = "the adapter is gone",
                                  const sim::ScenarioVehicle& vehicle = sim::Scenario::benchCar().vehicle)
        : mGoneText(std::move(goneText)), mInterpreter(vehicle) {
        mPending.reserve(4096);
    }

    bool write(std::string_view request, std::uint32_t) override {
        std::lock_guard lock(mMutex);
        if (mGone) return false;
        mInterpreter.receive(request, seconds(), *this);
        mWritten = true;
        mChanged.notify_all();
        return true;
    }
    std::size_t read(char* text, std::size_t capacity, std::uint32_t timeoutMs) override {
        std::unique_lock lock(mMutex);
        mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            mInterpreter.advance(seconds(), *this);
            return mGone || !mPending.empty();
        });
        if (mGone) return 0;
        const std::size_t n = mPending.size() < capacity ? mPending.size() : capacity;
        std::memcpy(text, mPending.data(), n);
        mPending.erase(0, n);
        return n;
    }
    bool gone() const override {
        std::lock_guard lock(mMutex);
        return mGone;
    }
    std::string_view goneMessage() const override { return mGoneText; }

    void vanish() {
        std::lock_guard lock(mMutex);
        mGone = true;
        mChanged.notify_all();
    }
    void revive() {
        std::lock_guard lock(mMutex);
        mGone = false;
        mPending.clear();
        mInterpreter.reset();
    }
    // Waits until the link has written something (true) or `timeoutMs` passed.
    bool waitForWrite(int timeoutMs) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return mWritten; });
    }

private:
    void put(std::string_view text) override { mPending.append(text); }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    }

    const std::string mGoneText;
    const std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
    mutable std::mutex mMutex;  // guards everything below
    std::condition_variable mChanged;
    sim::Elm327Interpreter mInterpreter;
    std::string mPending;
    bool mGone = false;
    bool mWritten = false;
};

}  // namespace kvx::test
