#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/LoggerContract.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"

namespace kvx {

inline constexpr std::uint32_t kPacketRingSlots = 4096;
inline constexpr std::uint32_t kPacketRingMask = 0xFFF;  // indices advance by adding 1 and masking
static_assert(kPacketRingMask == kPacketRingSlots - 1);
// How long the reader and the converter wait for the write-index lock ("SEMAPHORE_WINDEX").
inline constexpr std::uint32_t kWriteIndexLockTimeoutMs = 10000;

// The raw DATA packets between the reader thread and the converter thread:
// 4096 slots of one 4096-byte packet each, in static storage (one ring for the
// program, see program()). The ring owns the lock of its write index and the
// event that announces a new packet; the reader and the converter reach both
// through the ring.
//
// The write index is the slot the reader fills next; only the reader moves it,
// holding writeIndexLock(). The read index is the next slot the converter
// decodes; only the converter moves it, after it has finished with that slot.
// The packets held are the slots from the read index up to, not including, the
// write index; the ring is empty when the two are equal. The reader never
// advances the write index onto the read index, so at most 4095 packets are
// held and the slot the converter is decoding is never written: a packet that
// would make the ring overrun is dropped and counted instead.
//
// Lock order: writeIndexLock() is held only to move or copy the write index;
// no thread holds it together with the sample store's buffer lock.
//
// Resident memory: the ring is cut into runs of kPacketRunSlots slots (2 MB,
// a huge page where the system gives them). Each time the reader moves into a
// new run it hands back to the system every run that lies wholly among the
// free slots (converted, not yet written again; nobody reads or writes them),
// so with a converter that keeps up a run or two are resident, not the whole
// 16.8 MB, and the next write into a run faults in one huge page.
inline constexpr std::uint32_t kPacketRunSlots = 512;
inline constexpr std::size_t kPacketRunBytes = std::size_t{kPacketRunSlots} * logger::kPacketSize;
static_assert(kPacketRingSlots % kPacketRunSlots == 0);
class PacketRing {
public:
    using Slot = std::array<std::uint8_t, logger::kPacketSize>;

    // The program's one ring.
    static PacketRing& program();

    // Not constexpr (the lock and the event are not), so the program's ring is
    // made at its first use; the slots have no initialiser of their own, so
    // that making it touches none of their pages: static storage (and
    // value-initialisation, std::make_unique<PacketRing>()) zeroes them.
    PacketRing() = default;
    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    std::span<std::uint8_t, logger::kPacketSize> slot(std::uint32_t index) { return mSlots[index & kPacketRingMask]; }
    std::span<const std::uint8_t, logger::kPacketSize> slot(std::uint32_t index) const {
        return mSlots[index & kPacketRingMask];
    }

    std::uint32_t writeIndex() const { return mWriteIndex.load(std::memory_order_acquire); }
    std::uint32_t readIndex() const { return mReadIndex.load(std::memory_order_acquire); }
    // Reader, holding writeIndexLock(): publishes the packet in the slot at the
    // write index by moving the index on. Returns false, and counts the packet
    // as dropped, when that would overrun the read index (the ring is full).
    bool advanceWriteIndex();
    // Converter, after it has finished with the slot at the read index.
    void advanceReadIndex() {
        mReadIndex.store((mReadIndex.load(std::memory_order_relaxed) + 1) & kPacketRingMask, std::memory_order_release);
    }
    // Packets waiting for the converter.
    std::uint32_t heldPackets() const { return (writeIndex() - readIndex()) & kPacketRingMask; }

    // "SEMAPHORE_WINDEX" (count 1, maximum 1): the reader holds it to move the
    // write index, the converter to copy it.
    Semaphore& writeIndexLock() { return mWriteIndexLock; }
    // "EVENT_NEWPACKET" (auto reset): the reader sets it after every packet it
    // publishes; the converter waits on it.
    Event& newPacketEvent() { return mNewPacket; }

    // Both indices to 0 (a reader thread starts); the slots keep their bytes and
    // the dropped count stays.
    void resetIndices();

    // Packets dropped because the converter had fallen a whole ring behind,
    // counted over the program's run.
    std::uint64_t droppedPackets() const { return mDropped.load(std::memory_order_relaxed); }
    // Reader: the packet it was putting together from short reads can no longer
    // be completed (the stream stopped, the link was lost); it is dropped whole.
    void countIncompletePacket() { mIncomplete.fetch_add(1, std::memory_order_relaxed); }
    // Such packets, counted over the program's run.
    std::uint64_t incompletePackets() const { return mIncomplete.load(std::memory_order_relaxed); }

private:
    // Slot contents: see the class comment for who may touch which. Aligned to
    // a run, so that a run is a huge page of its own.
    alignas(kPacketRunBytes) std::array<Slot, kPacketRingSlots> mSlots;
    Semaphore mWriteIndexLock{1, 1};            // "SEMAPHORE_WINDEX": guards mWriteIndex (moving it, copying it)
    Event mNewPacket{false, false};             // "EVENT_NEWPACKET": a packet was published
    std::atomic<std::uint32_t> mWriteIndex{0};  // guarded by mWriteIndexLock for writing
    std::atomic<std::uint32_t> mReadIndex{0};   // converter only
    std::atomic<std::uint64_t> mDropped{0};
    std::atomic<std::uint64_t> mIncomplete{0};
    std::uint8_t mDiscardedRuns = 0;  // reader only: bit k, run k was handed back and not written since

    // Reader, the write index just moved to `write`: hands back the free runs.
    void discardFreeRuns(std::uint32_t write, std::uint32_t read);
};

}  // namespace kvx
