// The control panel's connect sequence through the real OBD link thread over
// the simulated logger's interpreter: wall time from queueing the first
// request ("atpc") until the status line shows "Csatlakoztatva", and until
// the whole sequence ("0101" and "0120" too: five prompts) is answered. The 500 ms pause
// before "0120" is the link thread's, on the system tick.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "device/DeviceLink.h"
#include "obd/ObdSession.h"
#include "obd/ObdStatusTexts.h"
#include "platform/MarshalledEvents.h"
#include "platform/NotificationDispatcher.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "support/ScriptedPrompts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Passes the link's events on to the session. The pointer starts null and is used unchecked, so it
// must be set before the first event is dispatched.
struct Handler final : kvx::WorkerEvents {
    kvx::ObdSession* session = nullptr;
    int prompts = 0;
    void obdRawText(std::string_view text) override { session->onRawText(text); }
    void obdPrompt() override {
        session->onPrompt();
        // Counted after the session has handled the prompt, so a count of five means the fifth is
        // already processed.
        ++prompts;
    }
    void obdLine(std::string_view line, bool echo) override { session->onLine(line, echo); }
    void obdTimeout() override { session->onTimeout(); }
    void obdLinkEnded() override { session->onLinkStopped(); }
};

void BM_ObdConnectSequence(benchmark::State& state) {
    double connectedSeconds = 0;
    double answeredSeconds = 0;
    for (auto _ : state) {
        kvx::sim::SimulatedBackend backend;
        kvx::ScriptedPrompts prompts;
        kvx::NotificationDispatcher dispatcher{[] {}};
        Handler handler;
        kvx::MarshalledEvents events{dispatcher, handler};
        kvx::DeviceLink link{backend, prompts, &events};
        kvx::ObdSession session{link, prompts, events, kvx::systemTickSource()};
        // The session's constructor needs the events object, which needs the handler, so the
        // handler gets its session only now, before the link thread starts.
        handler.session = &session;
        if (!link.detectDevice() || link.openPipes() != kvx::DeviceLink::kOpened) {
            state.SkipWithError("the simulated logger did not open");
            break;
        }
        session.linkThread().start();

        const auto start = Clock::now();
        session.controller().connectVehicle();
        // Equal to start means the connected text has not been seen yet; the loop and the check
        // after it both rely on this.
        auto connected = start;
        const auto deadline = start + std::chrono::seconds(10);
        const std::string_view done = kvx::obdstatus::kConnected.view();
        while (Clock::now() < deadline) {
            // The dispatcher's callback is empty and wakes nothing, so this loop has to poll for
            // pending events.
            dispatcher.dispatchPending();
            if (connected == start && session.model().statusText() == done) connected = Clock::now();
            if (handler.prompts >= 5 && !session.model().busy()) break;
            // The polling step limits the resolution: both measured times can be late by 0.2 ms or
            // somewhat more.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto answered = Clock::now();
        if (connected == start || handler.prompts < 5) state.SkipWithError("the connect sequence did not finish");
        const double seconds = std::chrono::duration<double>(connected - start).count();
        // Only the time to connected is the reported iteration time: connected after 300 ms and
        // answered after 900 ms reports 300, and the 900 goes into the counter.
        state.SetIterationTime(seconds);
        connectedSeconds += seconds;
        answeredSeconds += std::chrono::duration<double>(answered - start).count();
        session.linkThread().stop(&dispatcher);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["connected_ms"] = benchmark::Counter(1000.0 * connectedSeconds / n);
    state.counters["all_answered_ms"] = benchmark::Counter(1000.0 * answeredSeconds / n);
}
// With a fixed count the library does not add runs to fill a minimum time; the waiting loops take
// about 50 s at worst, five deadlines of 10 s.
BENCHMARK(BM_ObdConnectSequence)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
