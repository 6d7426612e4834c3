/*
 * Turns answer bytes, counts and segments into text and passes each piece straight to the output.
 * The format is held by reference, so a changed switch takes effect with the next piece written.
 */
#include "simulator/ElmWriter.h"

namespace kvx::sim {

namespace {

constexpr std::string_view kUpper = "0123456789ABCDEF";
constexpr std::string_view kLower = "0123456789abcdef";

}  // namespace

void ElmWriter::endLine() { mOut.put(mFormat.lineFeeds ? std::string_view("\r\n") : std::string_view("\r")); }

void ElmWriter::line(std::string_view text) {
    mOut.put(text);
    endLine();
}

// Prints the low four bits, so callers pass shifted values unmasked: 0x4F gives 4 from the first
// call, then F.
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

// Three digits, so 10 prints as 00A and a count above 0xFFF loses its upper part.
void ElmWriter::countLine(std::size_t count) {
    hexDigit(static_cast<unsigned>(count >> 8));
    hexDigit(static_cast<unsigned>(count >> 4));
    hexDigit(static_cast<unsigned>(count));
    if (mFormat.spaces) mOut.put(" ");
    endLine();
}

// The index wraps after F, back to 0.
void ElmWriter::segmentLine(std::size_t index, const std::uint8_t* data, std::size_t count) {
    hexDigit(static_cast<unsigned>(index));
    mOut.put(mFormat.spaces ? std::string_view(": ") : std::string_view(":"));
    bytesLine(data, count);
}

void ElmWriter::prompt() {
    endLine();
    if (mFormat.strayByte >= 0) {
        const char stray = static_cast<char>(static_cast<unsigned char>(mFormat.strayByte));
        mOut.put(std::string_view(&stray, 1));
    }
    mOut.put(mFormat.doublePrompt ? std::string_view(">>") : std::string_view(">"));
}

}  // namespace kvx::sim
