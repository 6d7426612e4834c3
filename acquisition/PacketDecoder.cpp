#include "acquisition/PacketDecoder.h"

#include <algorithm>
#include <cstdint>

namespace kvx {
namespace {

using logger::kChunkSize;
using logger::kChunksPerPacket;
using logger::kLowBitsBytes;
using logger::kLowBitsOffset;
using logger::kMaxChannels;
using logger::kSamplesPerChunk;
using logger::kSamplesPerPacket;

// Samples that share one byte of lowest bits. Every channel count divides it,
// so the channel of a sample is fixed by its position modulo kLanes.
constexpr std::size_t kLanes = 8;
static_assert(kSamplesPerChunk == kLowBitsBytes * kLanes);
static_assert(kMaxChannels == static_cast<int>(kLanes));
// Samples converted per pass of the inner loop: one 16-byte vector of bytes.
constexpr std::size_t kGroup = 16;
static_assert(kGroup % kLanes == 0 && kSamplesPerPacket % kGroup == 0);

// Byte k of entry b is bit k of b: spreads one lowest-bits byte over its eight samples.
constexpr auto kSpreadBits = [] {
    std::array<std::array<std::uint8_t, kLanes>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        for (std::size_t k = 0; k < kLanes; ++k) table[b][k] = static_cast<std::uint8_t>((b >> k) & 1);
    return table;
}();

// Per-position constants of one packet: scaled = v * multiplier + ((v & halfMask) >> 1),
// which is v, 2.5 v (rounded towards minus infinity), 10 v or 25 v.
struct GroupScaling {
    std::array<std::int16_t, kGroup> multiplier;
    std::array<std::int16_t, kGroup> halfMask;
    std::array<std::uint16_t, kGroup> flag;
};

int effectiveChannelCount(const PacketScaling& scaling) {
    return logger::isValidChannelCount(scaling.channelCount) ? scaling.channelCount : 1;
}

GroupScaling groupScalingFor(const PacketScaling& scaling) {
    const auto channelMask = static_cast<std::size_t>(effectiveChannelCount(scaling) - 1);
    GroupScaling group{};
    for (std::size_t k = 0; k < kGroup; ++k) {
        const std::size_t channel = k & channelMask;
        std::int16_t multiplier = 1;
        std::int16_t halfMask = 0;
        switch (scaling.rangeCode[channel]) {
        case logger::kRangeCode05V:
            multiplier = 2;
            halfMask = -1;
            break;
        case logger::kRangeCode2V: multiplier = 10; break;
        case logger::kRangeCode5V: multiplier = 25; break;
        default: break;  // 0.2 V/div and every unknown range scale by 1
        }
        group.multiplier[k] = multiplier;
        group.halfMask[k] = halfMask;
        group.flag[k] = scaling.x10[channel] ? kX10Flag : 0;
    }
    return group;
}

}  // namespace

void PacketDecoder::decode(std::span<const std::uint8_t, logger::kPacketSize> packet, const PacketScaling& scaling,
                           SampleBlock& block) {
    const GroupScaling group = groupScalingFor(scaling);

    // Gather the upper bits and the spread lowest bits of all chunks into two
    // contiguous byte rows, so the conversion below runs over whole vectors.
    std::array<std::uint8_t, kSamplesPerPacket> upper;
    std::array<std::uint8_t, kSamplesPerPacket> lowest;
    for (std::size_t c = 0; c < kChunksPerPacket; ++c) {
        const std::uint8_t* chunk = packet.data() + c * kChunkSize;
        std::copy_n(chunk, kSamplesPerChunk, upper.data() + c * kSamplesPerChunk);
        for (std::size_t j = 0; j < kLowBitsBytes; ++j) {
            const auto& spread = kSpreadBits[chunk[kLowBitsOffset + j]];
            std::copy_n(spread.data(), kLanes, lowest.data() + c * kSamplesPerChunk + j * kLanes);
        }
    }

    // Running extremes per group position, kept with bit 15 flipped so that a
    // signed comparison orders them as unsigned values.
    std::array<std::int16_t, kGroup> lowArray;
    std::array<std::int16_t, kGroup> highArray;
    lowArray.fill(INT16_MAX);
    highArray.fill(INT16_MIN);
    // Plain pointers and expressions in the loop keep unoptimised (debug and
    // sanitizer) builds fast enough to keep up with the stream as well.
    std::int16_t* low = lowArray.data();
    std::int16_t* high = highArray.data();
    const std::int16_t* multiplier = group.multiplier.data();
    const std::int16_t* halfMask = group.halfMask.data();
    const std::uint16_t* flag = group.flag.data();
    const std::uint8_t* up = upper.data();
    const std::uint8_t* lo = lowest.data();
    std::uint16_t* dest = block.samples.data();
    for (std::size_t g = 0; g < kSamplesPerPacket; g += kGroup, up += kGroup, lo += kGroup, dest += kGroup) {
        for (std::size_t k = 0; k < kGroup; ++k) {
            const auto v = static_cast<std::int16_t>(up[k] * 2 + lo[k] - logger::kReadingMidpoint);
            const auto scaled = static_cast<std::int16_t>(v * multiplier[k] + ((v & halfMask[k]) >> 1));
            const auto value = static_cast<std::uint16_t>(static_cast<std::uint16_t>(kStoredZero + scaled) | flag[k]);
            dest[k] = value;
            const auto ordered = static_cast<std::int16_t>(value ^ kX10Flag);
            low[k] = ordered < low[k] ? ordered : low[k];
            high[k] = ordered > high[k] ? ordered : high[k];
        }
    }

    const auto channelMask = static_cast<std::size_t>(effectiveChannelCount(scaling) - 1);
    block.minimum.fill(0xFFFF);
    block.maximum.fill(0);
    for (std::size_t k = 0; k < kGroup; ++k) {
        const std::size_t channel = k & channelMask;
        block.minimum[channel] = std::min(block.minimum[channel], static_cast<std::uint16_t>(low[k] ^ kX10Flag));
        block.maximum[channel] = std::max(block.maximum[channel], static_cast<std::uint16_t>(high[k] ^ kX10Flag));
    }

    block.obd = {};
    SlotCursor cursor;
    for (std::size_t c = 0; c < kChunksPerPacket; ++c) {
        const std::uint8_t character = packet[c * kChunkSize + logger::kSideChannelOffset];
        if (character != 0) sideChannelCharacter(character, block, cursor);
    }
}

void PacketDecoder::sideChannelCharacter(std::uint8_t character, SampleBlock& block, SlotCursor& cursor) {
    // A line ends at CR, at LF or at the prompt, whatever the interpreter's
    // line-end setting; the prompt also ends the request.
    if (character == '\r' || character == '\n' || character == logger::kObdPrompt) {
        endLine(block, cursor);
        if (character == logger::kObdPrompt) mAnswered = false;
        return;
    }
    // A line longer than the buffer keeps its first characters; the rest is dropped.
    if (mLineLength < kLineCapacity) mLine[mLineLength++] = static_cast<char>(character);
}

void PacketDecoder::endLine(SampleBlock& block, SlotCursor& cursor) {
    if (mLineLength == 0) return;
    mLine[mLineLength] = 0;
    ObdSlot& slot = block.obd[cursor.current];
    parseLine(slot);
    if (slot.pid != 0 && cursor.used < kAdvancingSlots) {
        ++cursor.used;
        ++cursor.current;
    }
    mLineLength = 0;
}

void PacketDecoder::parseLine(ObdSlot& slot) {
    // A Mode 01 answer "41 PP AA BB CC DD" in any of the interpreter's formats.
    readElmLine(std::string_view(mLine.data(), mLineLength), mRead);
    if (mRead.kind != ElmLine::Kind::Message || mRead.size < 2 || mRead.bytes[0] != 0x41) return;
    const std::uint8_t pid = mRead.bytes[1];
    if (mAnswered && pid == mAnsweredPid) return;
    mAnswered = true;
    mAnsweredPid = pid;
    slot.pid = pid;
    for (std::size_t i = 0; i < slot.data.size(); ++i)
        slot.data[i] = 2 + i < mRead.size ? mRead.bytes[2 + i] : std::uint8_t{0};
}

}  // namespace kvx
