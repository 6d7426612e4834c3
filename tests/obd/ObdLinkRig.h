#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceLink.h"
#include "obd/ObdSession.h"
#include "platform/MarshalledEvents.h"
#include "platform/NotificationDispatcher.h"
#include "platform/TickSource.h"
#include "platform/WorkerEvents.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScriptedPrompts.h"
#include "platform/Cp1250.h"
#include "support/WaitUntil.h"

namespace kvx::test {

// A tick the test moves by hand; counts how often the link thread read it.
class FakeClock final : public TickSource {
public:
    std::uint32_t now() override {
        mReads.fetch_add(1);
        return mTick.load();
    }
    void set(std::uint32_t tick) { mTick.store(tick); }
    void advance(std::uint32_t ms) { mTick.fetch_add(ms); }
    std::uint64_t reads() const { return mReads.load(); }

private:
    std::atomic<std::uint32_t> mTick{1000};
    std::atomic<std::uint64_t> mReads{0};
};

// The main window's side of the OBD events on the test thread: each goes to the
// session. Counters only, so the handling allocates nothing of its own.
class SessionHandler final : public WorkerEvents {
public:
    ObdSession* session = nullptr;
    std::atomic<int> rawTexts{0};
    std::atomic<int> prompts{0};
    std::atomic<int> lines{0};
    std::atomic<int> timeouts{0};
    std::atomic<int> dataBlocks{0};
    std::atomic<int> linkEnds{0};
    bool keepLines = false;  // copies every line, and "(ended)" for the link's end, into `kept` (allocates)
    std::vector<std::string> kept;
    std::function<void(std::string_view)> onRawText;

    void obdRawText(std::string_view text) override {
        if (onRawText) onRawText(text);
        session->onRawText(text);
        rawTexts.fetch_add(1);
    }
    void obdPrompt() override {
        session->onPrompt();
        prompts.fetch_add(1);
    }
    void obdLine(std::string_view line, bool echo) override {
        if (keepLines) kept.emplace_back(line);
        session->onLine(line, echo);
        lines.fetch_add(1);
    }
    void obdTimeout() override {
        session->onTimeout();
        timeouts.fetch_add(1);
    }
    void obdLinkEnded() override {
        if (keepLines) kept.emplace_back("(ended)");
        session->onLinkStopped();
        linkEnds.fetch_add(1);
    }
    void obdDataBlock(ObdDataBlock) override { dataBlocks.fetch_add(1); }
};

// Between the link thread and the marshalling: tells the test, on the link
// thread, that it has raised a prompt.
class GateEvents final : public WorkerEvents {
public:
    explicit GateEvents(WorkerEvents& next) : mNext(next) {}
    std::atomic<int> promptsRaised{0};
    void obdTimeout() override { mNext.obdTimeout(); }
    void connectionLost(LinkPipe pipe) override { mNext.connectionLost(pipe); }
    void obdRawText(std::string_view text) override { mNext.obdRawText(text); }
    void obdPrompt() override {
        mNext.obdPrompt();
        promptsRaised.fetch_add(1);
    }
    void obdLine(std::string_view line, bool echo) override { mNext.obdLine(line, echo); }
    void obdLinkEnded() override { mNext.obdLinkEnded(); }
    void obdDataBlock(ObdDataBlock pairs) override { mNext.obdDataBlock(pairs); }

private:
    WorkerEvents& mNext;
};

// The OBD session of a main window over the simulated logger, with the test
// thread as the user-interface thread: the link thread's events reach the
// session only while the test pumps.
struct ObdLinkRig {
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    sim::SimulatedBackend backend{logger};
    ScriptedPrompts prompts;
    NotificationDispatcher dispatcher{[] {}};
    SessionHandler handler;
    MarshalledEvents marshalled{dispatcher, handler};
    GateEvents gate{marshalled};
    DeviceLink link{backend, prompts, &marshalled};
    FakeClock clock;
    ObdSession session{link, prompts, gate, clock};

    ObdLinkRig() { handler.session = &session; }
    ~ObdLinkRig() { session.linkThread().stop(&dispatcher); }

    // Opens the pipes and starts the link thread, as the connect sequence does.
    bool connect() {
        if (!link.detectDevice() || link.openPipes() != DeviceLink::kOpened) return false;
        session.linkThread().start();
        return true;
    }

    // Serves the link thread's events until `done` holds; false after `timeoutMs`.
    bool pump(const std::function<bool()>& done, int timeoutMs = 5000) {
        return test::waitUntil(
            [&] {
                dispatcher.dispatchPending();
                return done();
            },
            std::chrono::milliseconds(timeoutMs));
    }
    // Serves events until `done` holds; a request waiting out its pause before
    // its write gets that time on the link's tick at once. Only while it waits:
    // once written, its answer's time-out runs on the same tick, and a busy
    // machine's slow answer would be timed out by the test's own advancing.
    bool pumpPausing(const std::function<bool()>& done) {
        return pump([&] {
            const OBDCmdSlot waiting = head();
            if (waiting.pausing != 0 && waiting.sent == 0) clock.advance(waiting.pauseMs);
            return done();
        });
    }
    // Serves events until the link thread has read the clock `n` more times
    // (each read is one pass of its send step over a request on the wire).
    bool pumpClockReads(std::uint64_t n) {
        const std::uint64_t target = clock.reads() + n;
        return pump([&] { return clock.reads() >= target; });
    }

    // Nothing queued or on the wire, and every prompt the link raised served,
    // with the answer lines it raised before it. Looked at in that order: the
    // link lets go of a request only after raising its prompt, so an empty
    // queue with a prompt still unserved means an answer not yet read (one
    // that may queue more requests, as a freeze frame's masks do).
    bool linkIdle() { return queued() == 0 && handler.prompts.load() == gate.promptsRaised.load(); }

    std::size_t queued() {
        ObdCommandBuffer& buffer = session.controller().commandBuffer();
        SemaphoreGuard guard(buffer.lock(), kWaitForever);
        return buffer.queued();
    }
    // The request at the read index, as the link thread left it (empty text: none).
    OBDCmdSlot head() {
        ObdCommandBuffer& buffer = session.controller().commandBuffer();
        SemaphoreGuard guard(buffer.lock(), kWaitForever);
        return buffer.empty() ? OBDCmdSlot{} : buffer.head();
    }
    std::string status() const { return cp1250ToUtf8(const_cast<ObdSession&>(session).model().statusText()); }
};

}  // namespace kvx::test
