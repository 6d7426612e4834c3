#pragma once

// Everything the program relies on from the KVX-4100 logger, in one place.
// No other file repeats these numbers; they all name them from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx::logger {

// --- USB identity -----------------------------------------------------------
inline constexpr std::uint16_t kVendorId = 0x04D8;
inline constexpr std::uint16_t kProductId = 0x000C;
inline constexpr int kInterfaceNumber = 0;

// --- Pipes ------------------------------------------------------------------
// The logger names them "\MCHP_EP1" to "\MCHP_EP3"; they are opened by endpoint number.
enum class Pipe : int { Cmd = 1, Data = 2, Obd = 3 };  // the value is also the notification's pipe number
// Bulk endpoint number of each pipe; OUT is the number, IN has bit 7 set.
constexpr std::uint8_t endpointNumber(Pipe pipe) { return static_cast<std::uint8_t>(pipe); }
constexpr std::uint8_t endpointOut(Pipe pipe) { return endpointNumber(pipe); }
constexpr std::uint8_t endpointIn(Pipe pipe) { return static_cast<std::uint8_t>(0x80 | endpointNumber(pipe)); }

// --- CMD pipe: commands (no reply) --------------------------------------------
inline constexpr std::uint8_t kCmdStream = 0x41;        // "A", byte 1: 1 start, 0 stop
inline constexpr std::uint8_t kCmdChannelMode = 0x43;   // "C", byte 1: 1, 2, 4 or 8
inline constexpr std::uint8_t kCmdChannelRange = 0x45;  // "E", byte 1: channel 1..8, byte 2: range code 1..4
inline constexpr std::size_t kStreamCommandLength = 2;
inline constexpr std::size_t kChannelModeCommandLength = 2;
inline constexpr std::size_t kChannelRangeCommandLength = 3;

// --- CMD pipe: requests and their replies (byte 0 of a reply echoes byte 0) ---
inline constexpr std::uint8_t kReqFirmwareVersion = 0x00;  // reply: echo, H, L
inline constexpr std::size_t kFirmwareVersionRequestLength = 1;
inline constexpr std::size_t kFirmwareVersionReplyLength = 3;

inline constexpr std::uint8_t kReqChannelDividers = 0x46;  // "F"
inline constexpr std::uint8_t kReqChannelDividersArg = 0x03;
inline constexpr std::size_t kChannelDividersRequestLength = 2;
inline constexpr std::size_t kChannelDividersReplyLength = 3;  // reply: echo, divider word little-endian

inline constexpr std::uint8_t kReqSerialNumber = 0x01;
inline constexpr std::uint8_t kReqSerialNumberArg = 0x2A;  // the reply length
inline constexpr std::size_t kSerialNumberRequestLength = 2;
inline constexpr std::size_t kSerialNumberReplyLength = 42;  // echo, one byte, 40 text bytes
inline constexpr std::size_t kSerialNumberTextOffset = 2;
inline constexpr std::size_t kSerialNumberTextLength = 40;

// Range codes of the "E" command; the divider word holds code - 1 in two bits per channel.
inline constexpr std::uint8_t kRangeCode02V = 1;  // 0.2 V/div
inline constexpr std::uint8_t kRangeCode05V = 2;  // 0.5 V/div
inline constexpr std::uint8_t kRangeCode2V = 3;   // 2 V/div
inline constexpr std::uint8_t kRangeCode5V = 4;   // 5 V/div
inline constexpr std::uint8_t kNoRangeCode = 0;   // a value that is none of the four ranges
inline constexpr int kDividerBitsPerChannel = 2;

// The four input ranges in volts per division, smallest first: index i is
// divider code i and range code i + 1.
inline constexpr std::array<double, 4> kVoltsPerDivSteps = {0.2, 0.5, 2.0, 5.0};
static_assert(kRangeCode02V == 1 && kRangeCode05V == 2 && kRangeCode2V == 3 && kRangeCode5V == 4);

// Divider code (two bits of the divider word) to volts per division.
constexpr double voltsPerDivOfDividerCode(unsigned code) { return kVoltsPerDivSteps[code & 3u]; }

// Channel k's (0 = first) divider code in the divider word.
constexpr unsigned dividerCodeOf(std::uint16_t word, int channel) {
    return (static_cast<unsigned>(word) >> (kDividerBitsPerChannel * channel)) & 3u;
}

// Range code (1..4) of a volts-per-division value, compared exactly on purpose:
// only the four values of the table count; kNoRangeCode for every other value.
constexpr std::uint8_t rangeCodeOf(double voltsPerDiv) {
    for (std::size_t i = 0; i < kVoltsPerDivSteps.size(); ++i)
        if (voltsPerDiv == kVoltsPerDivSteps[i]) return static_cast<std::uint8_t>(i + 1);
    return kNoRangeCode;
}

// Volts per division of a range code (1..4); 0 for any other code.
constexpr double voltsPerDivOfRangeCode(unsigned rangeCode) {
    return rangeCode >= kRangeCode02V && rangeCode <= kRangeCode5V ? kVoltsPerDivSteps[rangeCode - 1u] : 0.0;
}

// --- Channels and sampling ------------------------------------------------------
inline constexpr int kMaxChannels = 8;
constexpr bool isValidChannelCount(int n) { return n == 1 || n == 2 || n == 4 || n == 8; }
inline constexpr std::uint32_t kSampleRate = 500'000;  // samples per second, shared by the channels
inline constexpr int kReadingBits = 9;
inline constexpr int kReadingMidpoint = 256;  // reading - 256 is the signed value
inline constexpr int kReadingMax = 511;

// --- DATA pipe packets ------------------------------------------------------------
inline constexpr std::size_t kPacketSize = 4096;
inline constexpr std::size_t kChunksPerPacket = 64;
inline constexpr std::size_t kChunkSize = 64;
inline constexpr std::size_t kSamplesPerChunk = 56;      // upper 8 bits, bytes 0..55
inline constexpr std::size_t kLowBitsOffset = 56;        // bytes 56..62: bit 0 of 8 samples each
inline constexpr std::size_t kLowBitsBytes = 7;
inline constexpr std::size_t kSideChannelOffset = 63;    // one interpreter character, 0 = none
inline constexpr std::size_t kSamplesPerPacket = kChunksPerPacket * kSamplesPerChunk;  // 3584
// Every packet covers the same time: 3584 samples at 500,000 per second.
inline constexpr std::uint64_t kPacketDurationUs = 7168;
static_assert(kChunksPerPacket * kChunkSize == kPacketSize);
static_assert(kSamplesPerPacket * 1'000'000ull / kSampleRate == kPacketDurationUs);

// --- OBD pipe framing ---------------------------------------------------------------
inline constexpr std::size_t kObdPacketMax = 64;        // a packet in either direction
inline constexpr std::size_t kObdHeaderBytes = 2;       // bytes 0 and 1 carry no text
inline constexpr std::size_t kObdTextMax = kObdPacketMax - kObdHeaderBytes;  // 62
inline constexpr std::uint8_t kObdRequest = 0x52;       // "R", byte 1 = text length
inline constexpr std::uint8_t kObdSelection = 0x53;     // "S", byte 1 = 8, then 8 PIDs
inline constexpr std::size_t kObdSelectionPids = 8;
inline constexpr std::size_t kObdSelectionLength = kObdHeaderBytes + kObdSelectionPids;  // 10
inline constexpr char kObdPrompt = '>';

}  // namespace kvx::logger
