#include "acquisition/ReaderThread.h"

#include "acquisition/ConvertProc.h"
#include "acquisition/PacketRing.h"
#include "device/DeviceLink.h"
#include "platform/NamedObjects.h"
#include "platform/Prompts.h"
#include "platform/Threads.h"

namespace kvx {
namespace {

void show(Prompts* prompts, std::string_view text) {
    if (prompts != nullptr) prompts->message(text);
}

}  // namespace

int ReaderThreadProc(ReaderThreadParams& params) {
    const auto writeIndexLock = createSemaphore(kWriteIndexLockName, 1, 1);
    if (!writeIndexLock) show(params.prompts, kWriteIndexCreateFailedMessage);
    const auto newPacket = createEvent(kNewPacketEventName, false, false);
    if (!newPacket) show(params.prompts, kNewPacketCreateFailedMessage);

    // The indices start at 0 before the converter looks at them; the slots keep their bytes.
    PacketRing& ring = PacketRing::program();
    ring.resetIndices();

    ConvertParams convertParams;
    convertParams.stopEvent = std::make_shared<Event>(false, false);
    convertParams.graphWindow = params.graphWindow;
    convertParams.prompts = params.prompts;
    std::thread converter =
        startThread("ConvertProc", ThreadPriority::Normal, [&convertParams] { ConvertProc(convertParams); });

    while (!params.stopEvent->isSet()) {
        // `idle` is cleared before `running` is tested, and pauseReader() stores
        // `running` before readerSettled() tests `idle` (both sequentially
        // consistent): a STOP therefore never sees an idle reader that is about
        // to read one more packet.
        params.idle.store(false);
        if (!params.running.load()) {
            params.idle.store(true);
            (void)params.resumeEvent->wait(kWaitForever);
            continue;
        }
        const std::uint32_t bytes =
            params.deviceLink->readData(ring.slot(ring.writeIndex()).data(), logger::kPacketSize);
        if (bytes != logger::kPacketSize) continue;  // short or failed: the next read reuses the slot

        bool published = false;
        if (writeIndexLock) {
            SemaphoreGuard guard(*writeIndexLock, kWriteIndexLockTimeoutMs);
            if (!guard.held()) {
                show(params.prompts, kReaderWriteIndexTimeoutMessage);
                continue;  // the packet stays in its slot and is overwritten by the next read
            }
            published = ring.advanceWriteIndex();
        } else {
            published = ring.advanceWriteIndex();
        }
        // When the ring was full the packet was dropped and counted; its slot is read into again.
        if (published && newPacket) newPacket->set();
    }

    // The converter is waited for, so that once the terminated event is set
    // nothing touches the sample store or the graph window any more.
    convertParams.stopEvent->set();
    converter.join();
    params.idle.store(true);
    params.terminatedEvent->set();
    return 0;
}

std::thread startReaderThread(ReaderThreadParams& params) {
    params.stopEvent = std::make_shared<Event>(true, false);
    params.terminatedEvent = std::make_shared<Event>(true, false);
    params.resumeEvent = std::make_shared<Event>(false, false);
    params.running.store(false, std::memory_order_release);
    return startThread("ReaderThread", ThreadPriority::TimeCritical, [&params] { ReaderThreadProc(params); });
}

void resumeReader(ReaderThreadParams& params) {
    params.running.store(true, std::memory_order_release);
    params.resumeEvent->set();
}

void pauseReader(ReaderThreadParams& params) { params.running.store(false); }

bool readerSettled(const ReaderThreadParams& params) {
    return params.idle.load() && PacketRing::program().heldPackets() == 0;
}

void signalReaderStop(ReaderThreadParams& params) {
    params.stopEvent->set();
    params.resumeEvent->set();
}

}  // namespace kvx
