#include "acquisition/ConvertProc.h"

#include "platform/NamedObjects.h"
#include "platform/Prompts.h"

namespace kvx {
namespace {

bool isSet(const std::shared_ptr<Event>& event) { return event && event->isSet(); }

void show(Prompts* prompts, std::string_view text) {
    if (prompts != nullptr) prompts->message(text);
}

}  // namespace

PacketDecoder& programPacketDecoder() {
    static PacketDecoder decoder;
    return decoder;
}

void convertPacket(PacketDecoder& decoder, std::span<const std::uint8_t, logger::kPacketSize> packet,
                   ConvertTarget& target) {
    SampleBlock block;
    decoder.decode(packet, target.packetScaling(), block);
    target.appendBlock(block);
}

int ConvertProc(ConvertParams& params) {
    const auto needRecord = createEvent(kNeedRecordEventName, true, false);
    const auto newPacket = createEvent(kNewPacketEventName, false, false);
    const auto writeIndexLock = createSemaphore(kWriteIndexLockName, 1, 1);
    PacketRing& ring = *params.ring;

    while (!isSet(params.stopEvent)) {
        if (newPacket->wait(kNewPacketWaitMs) == WaitResult::TimedOut) continue;

        std::uint32_t written = 0;
        {
            SemaphoreGuard guard(*writeIndexLock, kWriteIndexLockTimeoutMs);
            if (!guard.held()) {
                show(params.prompts, kConvertWriteIndexTimeoutMessage);
                continue;
            }
            written = ring.writeIndex();
        }

        // The read index moves on only after its slot is decoded, so the reader
        // never refills the slot in use (see PacketRing).
        while (ring.readIndex() != written) {
            convertPacket(*params.decoder, ring.slot(ring.readIndex()), *params.graphWindow);
            ring.advanceReadIndex();
            params.graphWindow->requestRepaint();
        }
        needRecord->set();
    }
    return 0;
}

}  // namespace kvx
