#include "acquisition/PacketRing.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kvx {
namespace {

// Runs of the ring whose pages are all resident, and those with none (mincore).
struct Residency {
    int wholeRuns = 0;
    int emptyRuns = 0;
};

Residency residencyOf(const PacketRing& ring) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t runBytes = kPacketRunBytes;
    Residency out;
    std::vector<unsigned char> flags(runBytes / page);
    for (std::uint32_t first = 0; first < kPacketRingSlots; first += kPacketRunSlots) {
        void* begin = const_cast<std::uint8_t*>(ring.slot(first).data());
        EXPECT_EQ(::mincore(begin, runBytes, flags.data()), 0);
        std::size_t resident = 0;
        for (const unsigned char f : flags) resident += f & 1;
        out.wholeRuns += resident == flags.size() ? 1 : 0;
        out.emptyRuns += resident == 0 ? 1 : 0;
    }
    return out;
}

// A packet's bytes, different for every packet number.
void writePacket(PacketRing& ring, std::uint32_t number) {
    auto slot = ring.slot(ring.writeIndex());
    for (std::size_t k = 0; k < slot.size(); k += 512) slot[k] = static_cast<std::uint8_t>(number * 7 + k / 512);
}

bool packetIs(const PacketRing& ring, std::uint32_t number) {
    const auto slot = ring.slot(ring.readIndex());
    for (std::size_t k = 0; k < slot.size(); k += 512)
        if (slot[k] != static_cast<std::uint8_t>(number * 7 + k / 512)) return false;
    return true;
}

// The reader `lag` packets ahead of the converter for three laps of the ring:
// every packet arrives whole, and only the runs that hold packets (or the one
// being written) stay resident.
TEST(PacketRing, HandsBackTheRunsBehindTheConverterAndKeepsEveryHeldPacket) {
    struct Case {
        std::uint32_t lag;
        int maxWholeRuns;  // of 8
    };
    for (const Case c : {Case{3, 2}, Case{700, 3}, Case{3500, 8}}) {
        SCOPED_TRACE(c.lag);
        auto ring = std::make_unique<PacketRing>();
        ring->resetIndices();
        std::uint32_t written = 0;
        std::uint32_t converted = 0;
        Residency most;
        for (; converted < 3 * kPacketRingSlots; ++converted) {
            while (written < converted + c.lag) {
                writePacket(*ring, written);
                ASSERT_TRUE(ring->advanceWriteIndex()) << written;
                ++written;
            }
            ASSERT_TRUE(packetIs(*ring, converted)) << "packet " << converted;
            ring->advanceReadIndex();
            if (converted % 256 == 0 && converted > kPacketRingSlots) {
                const Residency now = residencyOf(*ring);
                most.wholeRuns = std::max(most.wholeRuns, now.wholeRuns);
            }
        }
        EXPECT_LE(most.wholeRuns, c.maxWholeRuns);
        if (c.lag < kPacketRunSlots) {
            EXPECT_GE(residencyOf(*ring).emptyRuns, 8 - 2);
        }
    }
}

}  // namespace
}  // namespace kvx
