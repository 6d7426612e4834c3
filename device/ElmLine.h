#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kvx {

// One line of the ELM327 interpreter's output read into bytes, whatever the
// interpreter's settings: hex with or without spaces (ATS), in either case,
// with or without headers (ATH), with or without CAN auto formatting (ATCAF).
// Headers are recognised by their structure, so the bus need not be known:
// - CAN 11-bit: a three-digit id first ("7E8 06 41 0C 0D 89", "7E806410C0D89"),
//   then the PCI byte;
// - CAN 29-bit: "18 DA F1 10" (priority, physical response, tester, sender), then the PCI byte;
// - ISO 9141-2, SAE J1850 VPW ("48 6B 10 ..."), SAE J1850 PWM ("41 6B 10 ..."),
//   ISO 14230 ("83 F1 10 ...", the length in the format byte): three header
//   bytes, the message, and a checksum (sum or J1850 CRC) that must match;
// - CAN without auto formatting and without headers: a PCI byte first whose
//   length fits the line and whose message starts with a response service.
// A line of anything else (messages such as "NO DATA", AT answers, echoes of
// AT commands, empty lines) is Text. Stateless and without allocation.
struct ElmLine {
    enum class Kind : std::uint8_t {
        Text,        // no hex line
        Message,     // a whole message: its bytes without header, PCI or checksum
        Count,       // the byte count heading a multi-frame answer ("00C", "014 ")
        Segment,     // a numbered line of a multi-frame answer ("0: 49 02 01 ..."); `index`
        FirstFrame,  // an ISO-TP first frame shown with its PCI ("10 14 49 02 ..."); `count`
        NextFrame,   // an ISO-TP consecutive frame ("21 ..."); `index` = its sequence number
    };
    // As many bytes as the longest line the link delivers holds; anything past is dropped.
    static constexpr std::size_t kMaxBytes = 512;

    Kind kind = Kind::Text;
    bool hasHeader = false;
    std::uint32_t ecu = 0;    // the sender: CAN id, or the header's source address; 0 without header
    std::uint16_t count = 0;  // Count, FirstFrame: bytes of the whole message
    std::uint8_t index = 0;   // Segment, NextFrame
    std::uint16_t size = 0;   // of `bytes`
    std::array<std::uint8_t, kMaxBytes> bytes{};

    std::span<const std::uint8_t> payload() const { return {bytes.data(), size}; }
};

// Reads one line (its line end, if any, is ignored) into `out`.
void readElmLine(std::string_view line, ElmLine& out);

// SAE J1850 CRC-8 (polynomial 0x1D, start 0xFF, inverted) of `bytes`.
std::uint8_t j1850Crc(std::span<const std::uint8_t> bytes);

}  // namespace kvx
