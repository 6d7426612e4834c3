#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "simulator/Elm327Interpreter.h"
#include "simulator/Scenario.h"

namespace kvx::test {

// A standalone ELM327 adapter on a real pseudo-terminal: the stand-in
// interpreter behind the master side, the slave's path for the program to
// open as its serial port. Like a UART, it understands only its own rate: it
// reads the slave's terminal speed for every input, and at another rate it
// answers with the garbage bytes a receiver at the wrong rate sees.
//
// Switches: silent (reads and says nothing), unplugAfter(n) (the master side
// closes after n more output bytes, in the middle of an answer), unplug().
class PtyElmAdapter {
public:
    struct Options {
        std::uint32_t baud = 38400;
        sim::ScenarioVehicle vehicle = sim::Scenario::benchCar().vehicle;
        bool silent = false;
    };

    PtyElmAdapter() : PtyElmAdapter(Options{}) {}
    explicit PtyElmAdapter(Options options);
    ~PtyElmAdapter();
    PtyElmAdapter(const PtyElmAdapter&) = delete;
    PtyElmAdapter& operator=(const PtyElmAdapter&) = delete;

    // "/dev/pts/N"; empty when no pseudo-terminal could be made.
    const std::string& path() const { return mPath; }

    void unplugAfter(std::size_t outputBytes) { mUnplugAfter.store(static_cast<long>(outputBytes)); }
    void unplug();
    bool unplugged() const { return mUnplugged.load(); }
    // Requests that reached the interpreter at the right rate (their CRs).
    std::size_t requests() const { return mRequests.load(); }
    // Line feeds received: an adapter's commands end at their CR alone.
    std::size_t lineFeeds() const { return mLineFeeds.load(); }
    // Inputs that came at a wrong rate.
    std::size_t misheard() const { return mMisheard.load(); }

private:
    class Output;
    void run();
    bool atOwnRate() const;
    void send(const char* bytes, std::size_t count);
    void closeMaster();

    const Options mOptions;
    // Owned by the adapter's thread while it runs.
    int mMaster = -1;
    int mSlave = -1;  // held open so the master never sees a hang-up between the program's opens
    std::string mPath;
    sim::Elm327Interpreter mInterpreter;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mUnplugged{false};
    std::atomic<long> mUnplugAfter{-1};
    std::atomic<std::size_t> mRequests{0};
    std::atomic<std::size_t> mMisheard{0};
    std::atomic<std::size_t> mLineFeeds{0};
    std::thread mThread;
};

}  // namespace kvx::test
