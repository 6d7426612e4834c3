#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/LoggerContract.h"

namespace kvx {

// One Mode 01 answer that arrived inside a packet: PID, then data bytes A..D.
struct ObdSlot {
    std::uint8_t pid = 0;  // 0 = empty slot
    std::array<std::uint8_t, 4> data{};
};
inline constexpr std::size_t kObdSlotBytes = 5;
inline constexpr std::size_t kObdSlotsPerBlock = 8;

// One decoded packet. Its byte image (7240 bytes, little-endian) is what the
// sample ring and recording files hold:
//   0     3584 x u16 samples, channel k mod N
//   7168  8 ObdSlots of 5 bytes
//   7208  8 x u16 per-channel minimum (65535 for unused channels)
//   7224  8 x u16 per-channel maximum (0 for unused channels)
struct SampleBlock {
    std::array<std::uint16_t, logger::kSamplesPerPacket> samples;
    std::array<ObdSlot, kObdSlotsPerBlock> obd;
    std::array<std::uint16_t, logger::kMaxChannels> minimum;
    std::array<std::uint16_t, logger::kMaxChannels> maximum;
};
static_assert(sizeof(ObdSlot) == kObdSlotBytes, "ObdSlot mirrors its 5-byte image");
static_assert(sizeof(SampleBlock) == 7240, "SampleBlock mirrors its 7240-byte image");
static_assert(offsetof(SampleBlock, obd) == 7168);
static_assert(offsetof(SampleBlock, minimum) == 7208);
static_assert(offsetof(SampleBlock, maximum) == 7224);

inline constexpr std::size_t kSampleBlockBytes = 7240;
inline constexpr std::uint16_t kStoredZero = 6400;   // stored value of 0 V
inline constexpr std::uint16_t kX10Flag = 0x8000;    // bit 15: the channel has a x10 probe
inline constexpr double kVoltsPerUnit = 0.00625;     // one unit of the low 15 bits

}  // namespace kvx
