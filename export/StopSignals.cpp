/*
 * Gathers stop requests from signals and from requestStop in two flags that stopRequested polls;
 * nothing here clears them.
 */
#include "export/StopSignals.h"

#include <csignal>

#include <atomic>

namespace kvx::cli {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;  // written by the signal handler only
std::atomic<bool> gStopAsked{false};

extern "C" void onStopSignal(int) { gStopSignal = 1; }

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    // The flags stay 0, so a blocking call may return EINTR instead of being restarted.
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return gStopSignal != 0 || gStopAsked.load(std::memory_order_relaxed); }

void requestStop() { gStopAsked.store(true, std::memory_order_relaxed); }

}  // namespace kvx::cli
