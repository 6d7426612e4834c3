// Decoding speed of one core: packets per second and input bytes per
// second, over a rotating set of random packets with side-channel answers.

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "acquisition/PacketDecoder.h"

namespace {

using kvx::logger::kPacketSize;
using Packet = std::array<std::uint8_t, kPacketSize>;

std::vector<Packet> randomPackets(std::size_t count) {
    // The fixed seed gives the same packets on every run, so results stay comparable.
    std::mt19937 rng(7168);
    constexpr std::string_view kText = "41 0C 1A F8\r\n41 0D 3C\r\n\r\n>SEARCHING...\r\n41 05 7B\r\n";
    std::vector<Packet> packets(count);
    // Counts on across packets, so a reply cut off at the end of one continues in the next; it
    // advances only when a character is placed.
    std::size_t textAt = 0;
    for (Packet& packet : packets) {
        for (auto& byte : packet) byte = static_cast<std::uint8_t>(rng());
        for (std::size_t c = 0; c < kvx::logger::kChunksPerPacket; ++c) {
            // Roughly one character in four chunks, as while the logger polls.
            std::uint8_t character = 0;
            if (rng() % 4 == 0) character = static_cast<std::uint8_t>(kText[textAt++ % kText.size()]);
            // Overwrites the random byte in every chunk, with zero where no character was drawn,
            // so the side channel carries only the text above.
            packet[c * kvx::logger::kChunkSize + kvx::logger::kSideChannelOffset] = character;
        }
    }
    return packets;
}

void BM_DecodePacket(benchmark::State& state) {
    const auto packets = randomPackets(256);
    kvx::PacketScaling scaling;
    scaling.channelCount = static_cast<int>(state.range(0));
    scaling.rangeCode = {1, 2, 3, 4, 2, 1, 4, 3};
    scaling.x10 = {false, true, false, false, true, false, false, true};
    kvx::PacketDecoder decoder;
    std::size_t next = 0;
    for (auto _ : state) {
        // Declared inside the loop, so setting up the block is part of the measured time.
        kvx::SampleBlock block;
        decoder.decode(packets[next], scaling, block);
        benchmark::DoNotOptimize(block);
        // The mask fits the 256 packets made above: 255 + 1 = 256, and 256 & 0xFF = 0. Another
        // packet count needs another wrap.
        next = (next + 1) & 0xFF;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPacketSize));
    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Each argument is a channel count, read back through state.range(0).
BENCHMARK(BM_DecodePacket)->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
