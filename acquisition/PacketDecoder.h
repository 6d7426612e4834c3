#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/ElmLine.h"
#include "device/LoggerContract.h"
#include "types/SampleBlock.h"

namespace kvx {

// How the samples of one packet are scaled: taken once per packet (by the
// converter's target, from the channel count and the decoder ranges), so a
// packet is always decoded with one consistent set of factors.
struct PacketScaling {
    int channelCount = 1;  // 1, 2, 4 or 8; anything else is decoded as 1
    // Range code per channel (logger::kRangeCode02V .. kRangeCode5V). Any
    // other code, such as kUnknownRange, scales by 1 like 0.2 V/div.
    std::array<std::uint8_t, logger::kMaxChannels> rangeCode{};
    std::array<bool, logger::kMaxChannels> x10{};
};

inline constexpr std::uint8_t kUnknownRange = logger::kNoRangeCode;

// Decodes raw DATA packets into SampleBlocks. It keeps the OBD line buffer,
// which lives from packet to packet so that an interpreter line may be split
// across packets (and across a STOP and the next START). One decoder serves
// the program's converter thread; it is not safe to share between threads.
class PacketDecoder {
public:
    // Text bytes of the line buffer; with its terminating zero it fills 256 bytes.
    static constexpr std::size_t kLineCapacity = 255;
    // Slots that take answers in turn; every later answer of the block lands in the last slot.
    static constexpr std::size_t kAdvancingSlots = kObdSlotsPerBlock - 1;

    // Overwrites all of `block` (samples, OBD slots, minima and maxima).
    // Performs no allocation.
    void decode(std::span<const std::uint8_t, logger::kPacketSize> packet, const PacketScaling& scaling,
                SampleBlock& block);

    // Characters of an unfinished interpreter line waiting for its line end.
    std::size_t pendingLineLength() const { return mLineLength; }

private:
    struct SlotCursor {
        std::size_t current = 0;
        std::size_t used = 0;
    };

    void sideChannelCharacter(std::uint8_t character, SampleBlock& block, SlotCursor& cursor);
    void endLine(SampleBlock& block, SlotCursor& cursor);
    void parseLine(ObdSlot& slot);

    // Guarded by: converter thread only.
    std::array<char, kLineCapacity + 1> mLine{};
    std::size_t mLineLength = 0;
    ElmLine mRead;
    // The PID answered since the last prompt: another control unit's answer
    // to the same request (by header, or on the next line without headers)
    // is not taken.
    bool mAnswered = false;
    std::uint8_t mAnsweredPid = 0;
};

}  // namespace kvx
