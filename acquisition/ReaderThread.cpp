#include "acquisition/ReaderThread.h"

#include "acquisition/ConvertProc.h"
#include "acquisition/PacketRing.h"
#include "device/DeviceLink.h"
#include "platform/Prompts.h"
#include "platform/Semaphore.h"
#include "platform/Threads.h"

namespace kvx {
namespace {

void show(Prompts* prompts, std::string_view text) {
    if (prompts != nullptr) prompts->message(text);
}

}  // namespace

int ReaderThreadProc(ReaderThreadParams& params) {
    // The indices start at 0 before the converter looks at them, and no
    // new-packet signal of an earlier reader is left; the slots keep their bytes.
    PacketRing& ring = PacketRing::program();
    ring.resetIndices();
    ring.newPacketEvent().reset();

    ConvertParams convertParams;
    convertParams.convertTarget = params.convertTarget;
    convertParams.needRecordEvent = params.needRecordEvent;
    convertParams.prompts = params.prompts;
    convertParams.writeIndexLockTimeoutMs = params.writeIndexLockTimeoutMs;
    std::thread converter =
        startThread("ConvertProc", ThreadPriority::Normal, [&convertParams] { ConvertProc(convertParams); });

    // Bytes of the packet being put together in the slot at the write index.
    std::uint32_t held = 0;
    const auto dropIncomplete = [&ring, &held] {
        if (held == 0) return;
        ring.countIncompletePacket();
        held = 0;
    };

    while (!params.stopEvent.isSet()) {
        // `idle` is cleared before `running` is tested, and pauseReader() stores
        // `running` before readerSettled() tests `idle` (both sequentially
        // consistent): a STOP therefore never sees an idle reader that is about
        // to read one more packet.
        params.idle.store(false);
        if (!params.running.load()) {
            dropIncomplete();  // STOP: the logger throws away the rest of the packet
            params.idle.store(true);
            (void)params.resumeEvent.wait(kWaitForever);
            continue;
        }
        held += params.deviceLink->readData(ring.slot(ring.writeIndex()).data() + held, logger::kPacketSize - held);
        if (held < logger::kPacketSize) {
            // A lost link takes the rest of the packet with it.
            if (!params.deviceLink->isConnected()) dropIncomplete();
            continue;
        }
        held = 0;

        bool published = false;
        {
            SemaphoreGuard guard(ring.writeIndexLock(), params.writeIndexLockTimeoutMs);
            if (!guard.held()) {
                show(params.prompts, kReaderWriteIndexTimeoutMessage);
                continue;  // the packet stays in its slot and is overwritten by the next read
            }
            published = ring.advanceWriteIndex();
        }
        // When the ring was full the packet was dropped and counted; its slot is read into again.
        if (published) ring.newPacketEvent().set();
    }
    dropIncomplete();

    // The converter is waited for, so that once the terminated event is set
    // nothing touches the sample store or the graph window any more.
    convertParams.stopEvent.set();
    converter.join();
    params.idle.store(true);
    params.terminatedEvent.set();
    return 0;
}

std::thread startReaderThread(ReaderThreadParams& params) {
    params.stopEvent.reset();
    params.terminatedEvent.reset();
    params.resumeEvent.reset();
    params.running.store(false, std::memory_order_release);
    return startThread("ReaderThread", ThreadPriority::TimeCritical, [&params] { ReaderThreadProc(params); });
}

void resumeReader(ReaderThreadParams& params) {
    params.running.store(true, std::memory_order_release);
    params.resumeEvent.set();
}

void pauseReader(ReaderThreadParams& params) { params.running.store(false); }

bool readerSettled(const ReaderThreadParams& params) {
    return params.idle.load() && PacketRing::program().heldPackets() == 0;
}

void signalReaderStop(ReaderThreadParams& params) {
    params.stopEvent.set();
    params.resumeEvent.set();
}

}  // namespace kvx
