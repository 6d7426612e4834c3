#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"
#include "obd/ObdLineSink.h"

namespace kvx {

// Cuts the interpreter's output, as it arrives packet by packet on the OBD
// pipe, into lines and prompts. Plain state machine without a thread: the OBD
// link thread feeds it every packet it reads. Fixed buffers only.
//
// A line ends at CR, at LF, or at CR LF (one end): the interpreter ends its
// lines with CR alone under ATL0. A line ended by CR is delivered with CR LF
// at once (a LF right after it is part of that end), one ended by LF alone
// with its LF. A ">" ends the answer: an unfinished line before it is
// delivered first, with CR LF, so the prompt never sticks to the next answer.
// A line longer than kMaxLine characters (its end counted) is delivered cut
// to the first kMaxLine characters, and the rest of it is dropped up to its
// end; a ">" inside the dropped part is still a prompt.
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
    // Hands over the held characters with `end` appended as far as it fits.
    void deliver(std::string_view end);

    ObdLineSink& mSink;
    std::array<char, kLineBytes> mLine{};
    std::array<char, logger::kObdPacketMax + 1> mRaw{};
    std::uint16_t mCount = 0;
    bool mDropping = false;  // inside the rest of an overlong line
    bool mAfterCr = false;   // a LF now completes the CR LF that ended the last line
};

}  // namespace kvx
