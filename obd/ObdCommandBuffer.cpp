#include "obd/ObdCommandBuffer.h"

#include "obd/ObdRequestFraming.h"

namespace kvx {

EnqueueResult ObdCommandBuffer::enqueue(std::string_view text, std::uint32_t pauseMs) {
    // The packet is framed before the lock is taken: the link thread may hold
    // the lock for a whole pipe write.
    obdrequest::Packet packet{};
    const std::size_t length = obdrequest::frame(text, packet);
    if (length == 0) return EnqueueResult::TooLong;
    SemaphoreGuard guard(mLock, kEnqueueWaitMs);
    if (!guard.held()) return EnqueueResult::LockTimedOut;
    const auto next = static_cast<std::uint8_t>((mWrite + 1) & kIndexMask);
    // Advancing onto the read index would make the buffer look empty and lose
    // every waiting request; the new one is refused instead.
    if (next == mRead) return EnqueueResult::Full;
    OBDCmdSlot& slot = mSlots[mWrite];
    slot.packet = packet;
    slot.length = static_cast<std::uint32_t>(length);
    slot.pauseMs = pauseMs;
    slot.pauseTick = 0;
    slot.pausing = 0;
    slot.sendTick = 0;
    slot.sent = 0;
    slot.echoSeen = 0;
    mWrite = next;
    ++mQueuedTotal;
    return EnqueueResult::Queued;
}

bool ObdCommandBuffer::markEcho(std::string_view line) {
    SemaphoreGuard guard(mLock, kEchoWaitMs);
    if (!guard.held() || empty()) return false;
    OBDCmdSlot& slot = head();
    if (!isObdEchoOf(line, slot.text())) return false;
    slot.echoSeen = 1;
    return true;
}

}  // namespace kvx
