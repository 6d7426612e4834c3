#include "acquisition/PacketRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/ZeroPages.h"

namespace kvx {

namespace {

// A packet that enters a run never written or handed back (see the class
// comment) lands on a page of its own: a page fault per packet in the reader.
// With huge pages, where the system gives them, that is one a run.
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
    if (next % kPacketRunSlots == 0) discardFreeRuns(next, mReadIndex.load(std::memory_order_acquire));
    return true;
}

void PacketRing::discardFreeRuns(std::uint32_t write, std::uint32_t read) {
    constexpr std::uint32_t kRuns = kPacketRingSlots / kPacketRunSlots;
    static_assert(kRuns <= 8, "one bit a run");
    // The run now written holds data again.
    mDiscardedRuns &= static_cast<std::uint8_t>(~(1u << (write / kPacketRunSlots)));
    // The free slots are write + 1 .. read - 1 (cyclically). The converter only
    // moves the read index on, which adds free slots, so the ones seen here
    // stay free until this thread writes them.
    const std::uint32_t free = (read - write - 1) & kPacketRingMask;
    for (std::uint32_t run = 0; run < kRuns; ++run) {
        const std::uint32_t first = run * kPacketRunSlots;
        if ((mDiscardedRuns >> run) & 1u) continue;
        if (((first - write - 1) & kPacketRingMask) + kPacketRunSlots > free) continue;
        discardPages(mSlots[first].data(), kPacketRunBytes);
        mDiscardedRuns |= static_cast<std::uint8_t>(1u << run);
    }
}

void PacketRing::resetIndices() {
    mWriteIndex.store(0, std::memory_order_release);
    mReadIndex.store(0, std::memory_order_release);
    mDiscardedRuns = 0;  // handing a run back twice costs a call, nothing more
}

}  // namespace kvx
