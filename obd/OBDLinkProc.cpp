#include "obd/OBDLinkProc.h"

#include <array>

#include "device/ObdPacket.h"
#include "obd/COBDInterface.h"
#include "obd/ObdLineAssembler.h"
#include "obd/ObdTransport.h"
#include "platform/Semaphore.h"
#include "platform/Tick.h"
#include "platform/TickSource.h"
#include "platform/WorkerEvents.h"

namespace kvx {

namespace {

// The most text one read hands over: a serial port may have more waiting than
// a pipe packet holds.
constexpr std::size_t kReadChars = 256;

// Hands what the assembler cuts out to the main window; the prompt also tells
// the send step that the interpreter is ready again. A line is checked for the
// echo of the request on the wire here, while that request is still the one
// at the read index.
class LinkLineSink final : public ObdLineSink {
public:
    LinkLineSink(WorkerEvents& events, ObdEchoMarker& echo, bool& ready) : mEvents(events), mEcho(echo), mReady(ready) {}
    void rawText(const char* text, std::size_t length) override { mEvents.obdRawText({text, length}); }
    void prompt() override {
        mEvents.obdPrompt();
        mReady = true;
    }
    void line(const char* text, std::size_t length) override {
        const std::string_view line(text, length);
        mEvents.obdLine(line, mEcho.markEcho(line));
    }

private:
    WorkerEvents& mEvents;
    ObdEchoMarker& mEcho;
    bool& mReady;
};

// The send step, with the buffer's lock held: the request at the read index is
// answered, abandoned, written, in its pause or still waiting. Returns how long
// the next pipe read may wait: no longer than what is left of a pause.
std::uint32_t serviceHead(ObdThreadParams& params, ObdCommandBuffer& buffer, bool& ready) {
    constexpr std::uint32_t kRead = ObdThreadParams::kReadTimeoutMs;
    if (buffer.empty()) return kRead;
    OBDCmdSlot& slot = buffer.head();
    if (slot.sent != 0) {
        if (ready) {
            buffer.advanceRead();
            return kRead;
        }
        // Modulo 2^32: a wrap of the tick counter between write and now is no time-out.
        if (tickElapsed(params.clock->now(), slot.sendTick) < ObdThreadParams::kAnswerTimeoutMs) return kRead;
        params.events->obdTimeout();
        // An echoed request reached the interpreter, which is answering no more:
        // only it goes. Without an echo the interpreter may have heard nothing,
        // and what waits behind would meet the same silence.
        if (slot.echoSeen != 0) {
            buffer.advanceRead();
        } else {
            buffer.discardAll();
        }
        ready = true;
        return kRead;
    }
    if (!ready) return kRead;
    if (slot.pauseMs != 0) {
        const std::uint32_t now = params.clock->now();
        if (slot.pausing == 0) {
            slot.pausing = 1;
            slot.pauseTick = now;
        }
        const std::uint32_t paused = tickElapsed(now, slot.pauseTick);
        if (paused < slot.pauseMs) return slot.pauseMs - paused < kRead ? slot.pauseMs - paused : kRead;
    }
    ready = false;
    (void)params.transport->write(obdPacketText(slot.packet.data(), slot.length), ObdThreadParams::kWriteTimeoutMs);
    slot.sent = 1;
    slot.sendTick = params.clock->now();
    return kRead;
}

}  // namespace

void OBDLinkProc(ObdThreadParams& params) {
    ObdTransport& transport = *params.transport;
    ObdCommandBuffer& buffer = params.obd->commandBuffer();
    // One read's text; NUL-terminated for the sink, as the line texts are.
    std::array<char, kReadChars + 1> text{};
    bool ready = true;
    LinkLineSink sink(*params.events, buffer, ready);
    ObdLineAssembler lines(sink);
    std::uint32_t readTimeoutMs = ObdThreadParams::kReadTimeoutMs;

    while (params.terminate.wait(0) != WaitResult::Signalled) {
        if (!params.pollingEnabled.load()) {
            // Waiting on the stop request rather than sleeping lets a disconnect end the thread at once.
            (void)params.terminate.wait(ObdThreadParams::kIdleSleepMs);
            continue;
        }
        const std::size_t n = transport.read(text.data(), kReadChars, readTimeoutMs);
        if (n > 0) {
            text[n] = '\0';
            sink.rawText(text.data(), n);
            lines.feedText(text.data(), n);
        }
        if (transport.gone()) {
            params.transportGone.store(true);
            break;
        }

        SemaphoreGuard guard(buffer.lock(), ObdThreadParams::kLockWaitMs);
        readTimeoutMs = guard.held() ? serviceHead(params, buffer, ready) : ObdThreadParams::kReadTimeoutMs;
    }
    params.events->obdLinkEnded();
    params.terminated.set();
}

}  // namespace kvx
