#include "device/ElmLine.h"

#include <cstring>

#include "device/HexText.h"

namespace kvx {
namespace {

using Kind = ElmLine::Kind;

// The first byte of every answer message: the request's service + 0x40.
constexpr std::uint8_t kFirstResponseService = 0x40;
constexpr std::size_t kCanFrameBytes = 8;
constexpr std::size_t kMaxDigits = 2 * ElmLine::kMaxBytes + 3;

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0'; }

// The hex digits of a line and how spaces group them.
struct Digits {
    std::array<std::uint8_t, kMaxDigits> value;
    std::size_t kept = 0;        // digits held in `value`
    std::size_t total = 0;       // digits on the line
    std::size_t tokens = 0;      // groups of digits between blanks
    std::size_t firstToken = 0;  // digits of the first group
    bool pairs = true;           // every later group has two digits
};

// False when the text holds anything but hex digits and blanks.
bool lex(std::string_view text, Digits& d) {
    std::size_t group = 0;
    const auto endGroup = [&] {
        if (group == 0) return;
        if (d.tokens == 0)
            d.firstToken = group;
        else if (group != 2)
            d.pairs = false;
        ++d.tokens;
        group = 0;
    };
    for (const char c : text) {
        if (isBlank(c)) {
            endGroup();
            continue;
        }
        const int v = hexDigitValue(c);
        if (v < 0) return false;
        if (d.kept < kMaxDigits) d.value[d.kept++] = static_cast<std::uint8_t>(v);
        ++d.total;
        ++group;
    }
    endGroup();
    return true;
}

void takeBytes(const Digits& d, std::size_t firstDigit, ElmLine& out) {
    std::size_t n = 0;
    for (std::size_t i = firstDigit; i + 1 < d.kept && n < ElmLine::kMaxBytes; i += 2)
        out.bytes[n++] = static_cast<std::uint8_t>(d.value[i] << 4 | d.value[i + 1]);
    out.size = static_cast<std::uint16_t>(n);
}

// Keeps bytes [from, from + count) of the line's bytes.
void keep(ElmLine& out, std::size_t from, std::size_t count) {
    if (from > out.size) from = out.size;
    if (count > out.size - from) count = out.size - from;
    std::memmove(out.bytes.data(), out.bytes.data() + from, count);
    out.size = static_cast<std::uint16_t>(count);
}

// A CAN frame whose PCI byte is at `pci`.
void canFrame(ElmLine& out, std::size_t pci) {
    if (pci >= out.size) return;
    const std::uint8_t p = out.bytes[pci];
    switch (p >> 4) {
    case 0:
        if ((p & 0xF) == 0) return;
        keep(out, pci + 1, p & 0xF);
        out.kind = Kind::Message;
        return;
    case 1:
        if (pci + 2 > out.size) return;
        out.count = static_cast<std::uint16_t>((p & 0xF) << 8 | out.bytes[pci + 1]);
        keep(out, pci + 2, out.size);
        out.kind = Kind::FirstFrame;
        return;
    case 2:
        out.index = p & 0xF;
        keep(out, pci + 1, out.size);
        out.kind = Kind::NextFrame;
        return;
    default: return;  // flow control and anything else carries no answer
    }
}

bool isCan29Header(const ElmLine& out) {
    return out.size >= 5 && out.bytes[0] == 0x18 && (out.bytes[1] == 0xDA || out.bytes[1] == 0xDB);
}

// Three header bytes, the message and a checksum that matches.
bool isNonCanFrame(const ElmLine& out) {
    const std::size_t n = out.size;
    if (n < 5) return false;
    const std::uint8_t first = out.bytes[0];
    const std::uint8_t target = out.bytes[1];
    const bool isoOrJ1850 = (first == 0x48 || first == 0x41) && target == 0x6B;
    const bool kwp = (first & 0x80) != 0 && target == 0xF1 && (first & 0x3F) == n - 4;
    if (!isoOrJ1850 && !kwp) return false;
    const std::span<const std::uint8_t> covered(out.bytes.data(), n - 1);
    unsigned sum = 0;
    for (const std::uint8_t b : covered) sum += b;
    const std::uint8_t check = out.bytes[n - 1];
    return static_cast<std::uint8_t>(sum) == check || j1850Crc(covered) == check;
}

// A CAN frame shown without header and without auto formatting.
bool isBarePciFrame(const ElmLine& out) {
    const std::size_t n = out.size;
    if (n < 2) return false;
    const std::uint8_t p = out.bytes[0];
    if (p >= 1 && p <= 7) return (p == n - 1 || n == kCanFrameBytes) && out.bytes[1] >= kFirstResponseService;
    if (n != kCanFrameBytes) return false;
    if (p >> 4 == 1) return out.bytes[2] >= kFirstResponseService;
    return p >> 4 == 2;
}

}  // namespace

std::uint8_t j1850Crc(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0xFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x1D : crc << 1);
    }
    return static_cast<std::uint8_t>(~crc);
}

namespace {

void read(std::string_view line, ElmLine& out) {
    out.kind = Kind::Text;
    out.hasHeader = false;
    out.ecu = 0;
    out.count = 0;
    out.index = 0;
    out.size = 0;

    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    std::string_view text = line.substr(start);
    const bool segment = text.size() >= 2 && text[1] == ':' && hexDigitValue(text[0]) >= 0;
    if (segment) {
        out.index = static_cast<std::uint8_t>(hexDigitValue(text[0]));
        text.remove_prefix(2);
    }

    Digits d;
    if (!lex(text, d) || d.tokens == 0) return;
    const bool spaced = d.tokens > 1;
    if (segment) {
        // A segment's bytes are read as pairs of digits however they are grouped.
        if (d.total % 2 != 0) return;
        takeBytes(d, 0, out);
        out.kind = Kind::Segment;
        return;
    }
    if (spaced && !d.pairs) return;
    if (!spaced && d.total == 3) {
        out.count = static_cast<std::uint16_t>(d.value[0] << 8 | d.value[1] << 4 | d.value[2]);
        out.kind = Kind::Count;
        return;
    }
    // Only an 11-bit CAN id makes the digits odd: three digits, then whole bytes.
    const bool id11 = spaced ? d.firstToken == 3 : d.total % 2 == 1;
    if (spaced && !id11 && d.firstToken != 2) return;
    if (id11) {
        if (d.total < 5) return;
        out.hasHeader = true;
        out.ecu = static_cast<std::uint32_t>(d.value[0] << 8 | d.value[1] << 4 | d.value[2]);
        takeBytes(d, 3, out);
        canFrame(out, 0);
        return;
    }

    takeBytes(d, 0, out);
    if (isCan29Header(out)) {
        out.hasHeader = true;
        out.ecu = static_cast<std::uint32_t>(out.bytes[0]) << 24 | static_cast<std::uint32_t>(out.bytes[1]) << 16 |
                  static_cast<std::uint32_t>(out.bytes[2]) << 8 | out.bytes[3];
        canFrame(out, 4);
        return;
    }
    if (isNonCanFrame(out)) {
        out.hasHeader = true;
        out.ecu = out.bytes[2];
        keep(out, 3, out.size - 4u);
        out.kind = Kind::Message;
        return;
    }
    if (isBarePciFrame(out)) {
        canFrame(out, 0);
        return;
    }
    out.kind = Kind::Message;
}

}  // namespace

void readElmLine(std::string_view line, ElmLine& out) {
    read(line, out);
    // A line that is no answer has no sender and no bytes, whatever it began with.
    if (out.kind == Kind::Text) {
        out.hasHeader = false;
        out.ecu = 0;
        out.size = 0;
    }
}

}  // namespace kvx
