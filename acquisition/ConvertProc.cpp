#include "acquisition/ConvertProc.h"

#include "platform/Prompts.h"
#include "platform/Semaphore.h"

namespace kvx {
namespace {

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
    PacketRing& ring = *params.ring;

    while (!params.stopEvent.isSet()) {
        if (ring.newPacketEvent().wait(kNewPacketWaitMs) == WaitResult::TimedOut) continue;

        std::uint32_t written = 0;
        {
            SemaphoreGuard guard(ring.writeIndexLock(), params.writeIndexLockTimeoutMs);
            if (!guard.held()) {
                show(params.prompts, kConvertWriteIndexTimeoutMessage);
                continue;
            }
            written = ring.writeIndex();
        }

        // The read index moves on only after its slot is decoded, so the reader
        // never refills the slot in use (see PacketRing). The write-index lock
        // is no longer held: the target takes the sample store's buffer lock.
        while (ring.readIndex() != written) {
            convertPacket(*params.decoder, ring.slot(ring.readIndex()), *params.convertTarget);
            ring.advanceReadIndex();
            params.convertTarget->requestRepaint();
        }
        if (params.needRecordEvent != nullptr) params.needRecordEvent->set();
    }
    return 0;
}

}  // namespace kvx
