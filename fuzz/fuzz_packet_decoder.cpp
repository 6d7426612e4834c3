// Arbitrary bytes as a stream of DATA packets: the first byte picks the
// channel count, ranges and x10 flags, the rest is cut into 4096-byte packets
// (the last one padded with zeros), so side-channel text runs across packets
// through one decoder. Every block is checked against the stored-value rules.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "acquisition/PacketDecoder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Largest stored value of the low 15 bits: 6400 + 25 x 255.
constexpr std::uint16_t kMaxStored = 12775;

void checkBlock(const kvx::SampleBlock& block, const kvx::PacketScaling& scaling) {
    const int n = scaling.channelCount;
    for (int i = 0; i < kvx::logger::kMaxChannels; ++i) {
        if (i >= n) {
            check(block.minimum[i] == 0xFFFF && block.maximum[i] == 0);
            continue;
        }
        check(block.minimum[i] <= block.maximum[i]);
        bool minimumSeen = false;
        bool maximumSeen = false;
        for (std::size_t k = static_cast<std::size_t>(i); k < block.samples.size(); k += static_cast<std::size_t>(n)) {
            const std::uint16_t value = block.samples[k];
            check((value & kvx::kX10Flag) == (scaling.x10[i] ? kvx::kX10Flag : 0));
            check((value & 0x7FFF) <= kMaxStored);
            check(value >= block.minimum[i] && value <= block.maximum[i]);
            minimumSeen |= value == block.minimum[i];
            maximumSeen |= value == block.maximum[i];
        }
        check(minimumSeen && maximumSeen);
    }
    // Filled slots come first; only the slot after them may hold a PID-0 answer.
    std::size_t filled = 0;
    while (filled < block.obd.size() && block.obd[filled].pid != 0) ++filled;
    for (std::size_t s = filled + 1; s < block.obd.size(); ++s) {
        check(block.obd[s].pid == 0);
        check(std::all_of(block.obd[s].data.begin(), block.obd[s].data.end(), [](auto b) { return b == 0; }));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t setup = data[0];
    kvx::PacketScaling scaling;
    scaling.channelCount = 1 << (setup & 3);
    for (int i = 0; i < kvx::logger::kMaxChannels; ++i) {
        scaling.rangeCode[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(((setup >> 2) + i) % 5);
        scaling.x10[static_cast<std::size_t>(i)] = ((setup >> 5) >> (i % 3)) & 1;
    }
    ++data;
    --size;

    kvx::PacketDecoder decoder;
    std::array<std::uint8_t, kvx::logger::kPacketSize> packet;
    do {
        const std::size_t take = std::min(size, packet.size());
        std::copy_n(data, take, packet.begin());
        std::fill(packet.begin() + static_cast<std::ptrdiff_t>(take), packet.end(), 0);
        kvx::SampleBlock block;
        decoder.decode(packet, scaling, block);
        checkBlock(block, scaling);
        check(decoder.pendingLineLength() <= kvx::PacketDecoder::kLineCapacity);
        data += take;
        size -= take;
    } while (size > 0);
    return 0;
}
