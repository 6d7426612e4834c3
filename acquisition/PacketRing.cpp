#include "acquisition/PacketRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace kvx {

namespace {

// Until the ring has gone round once (4096 packets, half a minute) every
// packet lands on a page never touched before: a page fault per packet in the
// reader. With huge pages, where the system gives them, that is a handful.
void askForHugePages(void* begin, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

PacketRing& PacketRing::program() {
    static PacketRing ring;
    static const bool advised = (askForHugePages(ring.mSlots.data(), sizeof ring.mSlots), true);
    (void)advised;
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
