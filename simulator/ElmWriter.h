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
    // The byte count that heads a multi-frame answer ("00A").
    void countLine(std::size_t count);
    // One segment of a multi-frame answer ("1: 01 35 00 00 00 00 00 ").
    void segmentLine(std::size_t index, const std::uint8_t* bytes, std::size_t count);
    // The empty line that closes an answer and the prompt.
    void prompt();

private:
    void hexDigit(unsigned value);
    void bytes(const std::uint8_t* bytes, std::size_t count);

    InterpreterOutput& mOut;
    const ElmFormat& mFormat;
};

}  // namespace kvx::sim
