#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulator/ObdInterpreter.h"

namespace kvx::sim {

// How the interpreter prints: its AT switches and the quirks that change text.
struct ElmFormat {
    bool lineFeeds = true;  // ATL1: CR LF after every line, ATL0: CR alone
    bool spaces = true;     // ATS1: a space after every answer byte
    bool headers = false;   // ATH1: each frame with its header (and PCI byte or checksum)
    bool autoFormat = true; // ATCAF1: CAN answers without PCI bytes, long ones as count and segments
    int protocol = 6;       // the bus the answers come from, numbered as in ATSP
    bool lowerCaseHex = false;
    int strayByte = -1;     // 0..255: sent right before each prompt
    bool doublePrompt = false;
};

// Writes the interpreter's output in its own text form: lines, answer bytes
// ("41 0C 0D 48 ", each byte followed by a space as the interpreter does),
// the multi-frame count and segment lines, and the prompt.
class ElmWriter {
public:
    ElmWriter(InterpreterOutput& out, const ElmFormat& format) : mOut(out), mFormat(format) {}

    void text(std::string_view text) { mOut.put(text); }
    void endLine();
    void line(std::string_view text);
    // One answer line of `count` bytes.
    void bytesLine(const std::uint8_t* bytes, std::size_t count);
    // One answer message of the control unit `unit` (0 the engine's, 1 the
    // next, ...) as the bus and the format show it: CAN frames (single, or
    // first and consecutive, or count and segments), or one non-CAN frame,
    // with headers as set.
    void message(const std::uint8_t* bytes, std::size_t count, int unit = 0);
    // The byte count that heads a multi-frame answer ("00A").
    void countLine(std::size_t count);
    // One segment of a multi-frame answer ("1: 01 35 00 00 00 00 00 ").
    void segmentLine(std::size_t index, const std::uint8_t* bytes, std::size_t count);
    // The empty line that closes an answer and the prompt.
    void prompt();

private:
    void hexDigit(unsigned value);
    void bytes(const std::uint8_t* bytes, std::size_t count);
    // A CAN frame: header (when shown), then `count` bytes.
    void canFrame(int unit, const std::uint8_t* bytes, std::size_t count);
    void canMessage(const std::uint8_t* bytes, std::size_t count, int unit);
    void nonCanMessage(const std::uint8_t* bytes, std::size_t count, int unit);

    InterpreterOutput& mOut;
    const ElmFormat& mFormat;
};

}  // namespace kvx::sim
