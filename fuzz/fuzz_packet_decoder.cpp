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

// What a decoder fault would change in a channel's samples: their extremes
// and their x10 flags. Folded here without a branch per sample, and kept out of
// the coverage instrumentation: the checker's own comparisons teach the fuzzer
// nothing about the decoder, and tracing 3,584 of them per packet cost ten
// times the decoding.
struct ChannelSummary {
    std::uint16_t minimum = 0xFFFF;
    std::uint16_t maximum = 0;
    std::uint16_t allBits = 0xFFFF;  // AND of the values
    std::uint16_t anyBits = 0;       // OR of the values
};

__attribute__((no_sanitize("coverage"))) ChannelSummary summarise(const kvx::SampleBlock& block, std::size_t channel,
                                                                  std::size_t n) {
    // Plain locals, so the fold stays in registers rather than in checked memory.
    std::uint16_t minimum = 0xFFFF;
    std::uint16_t maximum = 0;
    std::uint16_t allBits = 0xFFFF;
    std::uint16_t anyBits = 0;
    const std::uint16_t* samples = block.samples.data();
    for (std::size_t k = channel; k < block.samples.size(); k += n) {
        const std::uint16_t value = samples[k];
        minimum = value < minimum ? value : minimum;
        maximum = value > maximum ? value : maximum;
        allBits &= value;
        anyBits |= value;
    }
    return {minimum, maximum, allBits, anyBits};
}

void checkBlock(const kvx::SampleBlock& block, const kvx::PacketScaling& scaling) {
    const int n = scaling.channelCount;
    for (int i = 0; i < kvx::logger::kMaxChannels; ++i) {
        if (i >= n) {
            check(block.minimum[i] == 0xFFFF && block.maximum[i] == 0);
            continue;
        }
        const ChannelSummary summary = summarise(block, static_cast<std::size_t>(i), static_cast<std::size_t>(n));
        // The block's extremes are the samples' own: every sample lies between
        // them and both are taken by some sample.
        check(block.minimum[i] == summary.minimum && block.maximum[i] == summary.maximum);
        // Every sample carries the channel's x10 flag, or none does.
        if (scaling.x10[i]) check((summary.allBits & kvx::kX10Flag) != 0);
        else check((summary.anyBits & kvx::kX10Flag) == 0);
        // With one flag for all, the largest value is also the largest reading.
        check((summary.maximum & 0x7FFF) <= kMaxStored);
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
