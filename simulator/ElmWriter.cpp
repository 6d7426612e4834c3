/*
 * Turns answer bytes into the interpreter's text and hands it to an InterpreterOutput piece by
 * piece, with no buffer for the whole text. message() picks the framing from the protocol:
 * canMessage() splits long data into frames or segments, nonCanMessage() builds one frame with
 * header and checksum, and both end in bytesLine(). The writer holds references to its output and
 * its ElmFormat, so both must outlive it, and a changed switch takes effect from the next piece
 * written.
 */
#include "simulator/ElmWriter.h"

#include <algorithm>
#include <array>

#include "device/ElmLine.h"
#include "simulator/ElmProtocol.h"

namespace kvx::sim {

namespace {

constexpr std::string_view kUpper = "0123456789ABCDEF";
constexpr std::string_view kLower = "0123456789abcdef";

constexpr std::size_t kSingleFrameBytes = 7;
constexpr std::size_t kFirstFrameBytes = 6;
constexpr std::size_t kNextFrameBytes = 7;
constexpr std::size_t kCanFrameBytes = 8;
// Keeps a CAN length within the second PCI byte and bounds the non-CAN frame buffer.
constexpr std::size_t kMaxMessage = 255;

// The tester's address and the first control unit's on the non-CAN buses.
constexpr std::uint8_t kTester = 0xF1;
constexpr std::uint8_t kFirstUnit = 0x10;

}  // namespace

void ElmWriter::endLine() { mOut.put(mFormat.lineFeeds ? std::string_view("\r\n") : std::string_view("\r")); }

void ElmWriter::line(std::string_view text) {
    mOut.put(text);
    endLine();
}

// Only the low four bits count, so callers shift without masking: 0x7E8 >> 4 is 0x7E and prints E.
void ElmWriter::hexDigit(unsigned value) {
    const std::string_view digits = mFormat.lowerCaseHex ? kLower : kUpper;
    mOut.put(digits.substr(value & 0xF, 1));
}

void ElmWriter::bytes(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hexDigit(bytes[i] >> 4);
        hexDigit(bytes[i]);
        if (mFormat.spaces) mOut.put(" ");
    }
}

void ElmWriter::bytesLine(const std::uint8_t* data, std::size_t count) {
    bytes(data, count);
    endLine();
}

void ElmWriter::countLine(std::size_t count) {
    hexDigit(static_cast<unsigned>(count >> 8));
    hexDigit(static_cast<unsigned>(count >> 4));
    hexDigit(static_cast<unsigned>(count));
    if (mFormat.spaces) mOut.put(" ");
    endLine();
}

void ElmWriter::segmentLine(std::size_t index, const std::uint8_t* data, std::size_t count) {
    hexDigit(static_cast<unsigned>(index));
    mOut.put(mFormat.spaces ? std::string_view(": ") : std::string_view(":"));
    bytesLine(data, count);
}

void ElmWriter::message(const std::uint8_t* data, std::size_t count, int unit) {
    if (elmprotocol::isCan(mFormat.protocol))
        canMessage(data, std::min(count, kMaxMessage), unit);
    else
        nonCanMessage(data, count, unit);
}

void ElmWriter::canFrame(int unit, const std::uint8_t* data, std::size_t count) {
    if (mFormat.headers) {
        if (elmprotocol::isCan29(mFormat.protocol)) {
            const std::uint8_t id[4] = {0x18, 0xDA, kTester, static_cast<std::uint8_t>(kFirstUnit + unit)};
            bytes(id, sizeof id);
        } else {
            // An 11-bit identifier is three digits, 7E9 for unit 1, so bytes(), which writes pairs
            // of digits, does not fit here.
            const unsigned id = 0x7E8u + static_cast<unsigned>(unit);
            hexDigit(id >> 8);
            hexDigit(id >> 4);
            hexDigit(id);
            if (mFormat.spaces) mOut.put(" ");
        }
    }
    bytesLine(data, count);
}

// Ten bytes without PCI print as 00A, segment 0 with six bytes and segment 1 with the last four
// and three zeros. With PCI they become 10 0A plus six bytes, then 21 plus the last four and three
// zeros.
void ElmWriter::canMessage(const std::uint8_t* data, std::size_t count, int unit) {
    const bool pci = mFormat.headers || !mFormat.autoFormat;
    // Without auto formatting every frame shows all eight bytes.
    const std::size_t shown = mFormat.autoFormat ? 0 : kCanFrameBytes;
    std::array<std::uint8_t, kCanFrameBytes> frame{};
    if (count <= kSingleFrameBytes) {
        if (!pci) {
            bytesLine(data, count);
            return;
        }
        frame[0] = static_cast<std::uint8_t>(count);
        std::copy_n(data, count, frame.begin() + 1);
        // With auto formatting the frame ends after its data: 41 0C 0D 48 goes out as five bytes,
        // 04 first. Without it, the zeros the frame was initialised with fill it to eight.
        canFrame(unit, frame.data(), std::max(count + 1, shown));
        return;
    }
    if (!pci) {
        countLine(count);
        std::size_t next = 0;
        for (std::size_t segment = 0; next < count; ++segment) {
            const std::size_t size = segment == 0 ? kFirstFrameBytes : kNextFrameBytes;
            for (std::size_t i = 0; i < size; ++i, ++next) frame[i] = next < count ? data[next] : 0;
            segmentLine(segment & 0xF, frame.data(), size);
        }
        return;
    }
    frame[0] = static_cast<std::uint8_t>(0x10 | count >> 8);
    frame[1] = static_cast<std::uint8_t>(count);
    std::copy_n(data, kFirstFrameBytes, frame.begin() + 2);
    canFrame(unit, frame.data(), kCanFrameBytes);
    std::size_t next = kFirstFrameBytes;
    // The first frame counts as 0, so this starts at 1; it wraps after 15, and 2F is followed by
    // 20.
    for (unsigned sequence = 1; next < count; ++sequence) {
        frame[0] = static_cast<std::uint8_t>(0x20 | (sequence & 0xF));
        for (std::size_t i = 1; i < kCanFrameBytes; ++i, ++next) frame[i] = next < count ? data[next] : 0;
        canFrame(unit, frame.data(), kCanFrameBytes);
    }
}

void ElmWriter::nonCanMessage(const std::uint8_t* data, std::size_t count, int unit) {
    if (!mFormat.headers) {
        bytesLine(data, count);
        return;
    }
    // Header, message, checksum: J1850 a CRC, ISO 9141-2 and ISO 14230 a sum.
    std::array<std::uint8_t, 3 + kMaxMessage + 1> frame{};
    const auto source = static_cast<std::uint8_t>(kFirstUnit + unit);
    // ISO 14230 keeps the length in the low six bits of the format byte, so more than 63 bytes
    // would run into its upper bits.
    count = std::min<std::size_t>(count, elmprotocol::hasLengthInHeader(mFormat.protocol) ? 0x3F : kMaxMessage);
    switch (mFormat.protocol) {
    case 1: frame[0] = 0x41; frame[1] = 0x6B; break;
    case 2:
    case 3: frame[0] = 0x48; frame[1] = 0x6B; break;
    default:
        frame[0] = static_cast<std::uint8_t>(0x80 | count);
        frame[1] = kTester;
        break;
    }
    frame[2] = source;
    std::copy_n(data, count, frame.begin() + 3);
    const std::span<const std::uint8_t> covered(frame.data(), 3 + count);
    unsigned sum = 0;
    for (const std::uint8_t b : covered) sum += b;
    // On protocol 5, 41 0C 0D 48 from unit 0 becomes 84 F1 10 41 0C 0D 48; the sum is 0x227 and
    // its low byte 27 follows.
    frame[3 + count] = mFormat.protocol <= 2 ? j1850Crc(covered) : static_cast<std::uint8_t>(sum);
    bytesLine(frame.data(), 3 + count + 1);
}

void ElmWriter::prompt() {
    endLine();
    // A negative value means no stray byte, so that 0 can be sent as one.
    if (mFormat.strayByte >= 0) {
        const char stray = static_cast<char>(static_cast<unsigned char>(mFormat.strayByte));
        mOut.put(std::string_view(&stray, 1));
    }
    mOut.put(mFormat.doublePrompt ? std::string_view(">>") : std::string_view(">"));
}

}  // namespace kvx::sim
