#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/LoggerContract.h"

namespace kvx {

inline constexpr std::uint32_t kPacketRingSlots = 4096;
inline constexpr std::uint32_t kPacketRingMask = 0xFFF;  // indices advance by adding 1 and masking
static_assert(kPacketRingMask == kPacketRingSlots - 1);

// Guards the write index of the packet ring (count 1, maximum 1).
inline constexpr std::string_view kWriteIndexLockName = "SEMAPHORE_WINDEX";
// Auto-reset event the reader sets after every packet it adds to the ring.
inline constexpr std::string_view kNewPacketEventName = "EVENT_NEWPACKET";

// The raw DATA packets between the reader thread and the converter thread:
// 4096 slots of one 4096-byte packet each, in static storage (one ring for the
// program, see program()).
//
// The write index is the slot the reader fills next; only the reader moves it,
// holding "SEMAPHORE_WINDEX". The read index is the next slot the converter
// decodes; only the converter moves it, after it has finished with that slot.
// The packets held are the slots from the read index up to, not including, the
// write index; the ring is empty when the two are equal. The reader never
// advances the write index onto the read index, so at most 4095 packets are
// held and the slot the converter is decoding is never written: a packet that
// would make the ring overrun is dropped and counted instead.
class PacketRing {
public:
    using Slot = std::array<std::uint8_t, logger::kPacketSize>;

    // The program's one ring.
    static PacketRing& program();

    constexpr PacketRing() = default;
    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    std::span<std::uint8_t, logger::kPacketSize> slot(std::uint32_t index) { return mSlots[index & kPacketRingMask]; }
    std::span<const std::uint8_t, logger::kPacketSize> slot(std::uint32_t index) const {
        return mSlots[index & kPacketRingMask];
    }

    std::uint32_t writeIndex() const { return mWriteIndex.load(std::memory_order_acquire); }
    std::uint32_t readIndex() const { return mReadIndex.load(std::memory_order_acquire); }
    // Reader, holding "SEMAPHORE_WINDEX": publishes the packet in the slot at the
    // write index by moving the index on. Returns false, and counts the packet
    // as dropped, when that would overrun the read index (the ring is full).
    bool advanceWriteIndex();
    // Converter, after it has finished with the slot at the read index.
    void advanceReadIndex() {
        mReadIndex.store((mReadIndex.load(std::memory_order_relaxed) + 1) & kPacketRingMask, std::memory_order_release);
    }
    // Packets waiting for the converter.
    std::uint32_t heldPackets() const { return (writeIndex() - readIndex()) & kPacketRingMask; }

    // Both indices to 0 (a reader thread starts); the slots keep their bytes and
    // the dropped count stays.
    void resetIndices();

    // Packets dropped because the converter had fallen a whole ring behind,
    // counted over the program's run.
    std::uint64_t droppedPackets() const { return mDropped.load(std::memory_order_relaxed); }

private:
    std::array<Slot, kPacketRingSlots> mSlots{};  // slot contents: see the class comment for who may touch which
    std::atomic<std::uint32_t> mWriteIndex{0};    // guarded by "SEMAPHORE_WINDEX" for writing
    std::atomic<std::uint32_t> mReadIndex{0};     // converter only
    std::atomic<std::uint64_t> mDropped{0};
};

}  // namespace kvx
