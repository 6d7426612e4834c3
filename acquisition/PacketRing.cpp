#include "acquisition/PacketRing.h"

namespace kvx {

PacketRing& PacketRing::program() {
    static PacketRing ring;
    return ring;
}

bool PacketRing::advanceWriteIndex() {
    const std::uint32_t next = (mWriteIndex.load(std::memory_order_relaxed) + 1) & kPacketRingMask;
    // The acquire load pairs with advanceReadIndex(): once the converter has
    // moved past a slot, the reader may fill it again.
    if (next == mReadIndex.load(std::memory_order_acquire)) {
        mDropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    mWriteIndex.store(next, std::memory_order_release);
    return true;
}

void PacketRing::resetIndices() {
    mWriteIndex.store(0, std::memory_order_release);
    mReadIndex.store(0, std::memory_order_release);
}

}  // namespace kvx
