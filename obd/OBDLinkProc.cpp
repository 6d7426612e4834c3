#include "obd/OBDLinkProc.h"

#include <array>

#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "obd/COBDInterface.h"
#include "obd/ObdLineAssembler.h"
#include "platform/Semaphore.h"
#include "platform/Tick.h"
#include "platform/TickSource.h"
#include "platform/WorkerEvents.h"

namespace kvx {

namespace {

// Hands what the assembler cuts out to the main window; the prompt also tells
// the send step that the interpreter is ready again.
class LinkLineSink final : public ObdLineSink {
public:
    LinkLineSink(WorkerEvents& events, bool& ready) : mEvents(events), mReady(ready) {}
    void rawText(const char* text, std::size_t length) override { mEvents.obdRawText({text, length}); }
    void prompt() override {
        mEvents.obdPrompt();
        mReady = true;
    }
    void line(const char* text, std::size_t length) override { mEvents.obdLine({text, length}); }

private:
    WorkerEvents& mEvents;
    bool& mReady;
};

// The send step, with the buffer's lock held: the request at the read index is
// answered, abandoned, written or still waiting.
void serviceHead(ObdThreadParams& params, ObdCommandBuffer& buffer, bool& ready) {
    if (buffer.empty()) return;
    OBDCmdSlot& slot = buffer.head();
    if (slot.sent != 0) {
        if (ready) {
            buffer.advanceRead();
            return;
        }
        // Modulo 2^32: a wrap of the tick counter between write and now is no time-out.
        if (tickElapsed(params.clock->now(), slot.sendTick) < ObdThreadParams::kAnswerTimeoutMs) return;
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
        return;
    }
    if (!ready) return;
    ready = false;
    params.obd->deviceLink().writeObd(slot.packet.data(), slot.length, ObdThreadParams::kWriteTimeoutMs);
    slot.sent = 1;
    slot.sendTick = params.clock->now();
}

}  // namespace

void OBDLinkProc(ObdThreadParams& params) {
    DeviceLink& link = params.obd->deviceLink();
    ObdCommandBuffer& buffer = params.obd->commandBuffer();
    std::array<std::uint8_t, logger::kObdPacketMax + 1> packet{};
    bool ready = true;
    LinkLineSink sink(*params.events, ready);
    ObdLineAssembler lines(sink);

    while (params.terminate.wait(0) != WaitResult::Signalled) {
        if (!params.pollingEnabled.load()) {
            // Waiting on the stop request rather than sleeping lets a disconnect end the thread at once.
            (void)params.terminate.wait(ObdThreadParams::kIdleSleepMs);
            continue;
        }
        const std::uint32_t n = link.readObd(packet.data(), logger::kObdPacketMax, ObdThreadParams::kReadTimeoutMs);
        if (n > 0) lines.feedPacket(packet.data(), n);

        SemaphoreGuard guard(buffer.lock(), ObdThreadParams::kLockWaitMs);
        if (guard.held()) serviceHead(params, buffer, ready);
    }
    params.terminated.set();
}

}  // namespace kvx
