#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "device/LoggerContract.h"
#include "obd/ObdLineSink.h"

namespace kvx {

// Cuts the interpreter's output, as it arrives packet by packet on the OBD
// pipe, into lines and prompts. Plain state machine without a thread: the OBD
// link thread feeds it every packet it reads. Fixed buffers only.
//
// A ">" ends the request and throws away any unfinished line before it. A line
// longer than kMaxLine characters (its "\n" counted) is delivered cut to the
// first kMaxLine characters, and the rest of it is dropped up to its "\n"; a
// ">" inside the dropped part is still a prompt.
class ObdLineAssembler {
public:
    static constexpr std::size_t kLineBytes = 1024;
    static constexpr std::size_t kMaxLine = kLineBytes - 1;  // room for the NUL

    explicit ObdLineAssembler(ObdLineSink& sink) : mSink(sink) {}

    // One packet read from the OBD pipe, `count` bytes as the read reported.
    // Bytes 0 and 1 carry no text. A packet of fewer than 2 bytes is ignored
    // (no raw text either); a count above the packet size is cut to it.
    void feedPacket(const std::uint8_t* packet, std::size_t count);
    // Interpreter output characters without the packet header.
    void feedText(const char* text, std::size_t length);
    // Forgets an unfinished line.
    void reset();

    std::size_t pendingLength() const { return mCount; }

private:
    void feed(char c);

    ObdLineSink& mSink;
    std::array<char, kLineBytes> mLine{};
    std::array<char, logger::kObdPacketMax + 1> mRaw{};
    std::uint16_t mCount = 0;
    bool mDropping = false;  // inside the rest of an overlong line
};

}  // namespace kvx
