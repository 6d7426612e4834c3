/*
 * Splits packet text into lines and prompts for the sink. feedPacket first passes on the whole
 * text of a packet, then feeds it character by character; an unfinished line waits in mLine for
 * the next packet.
 */
#include "obd/ObdLineAssembler.h"

#include <cstring>

namespace kvx {

void ObdLineAssembler::feedPacket(const std::uint8_t* packet, std::size_t count) {
    if (count < logger::kObdHeaderBytes) return;
    if (count > logger::kObdPacketMax) count = logger::kObdPacketMax;
    const std::size_t n = count - logger::kObdHeaderBytes;
    std::memcpy(mRaw.data(), packet + logger::kObdHeaderBytes, n);
    mRaw[n] = '\0';
    mSink.rawText(mRaw.data(), n);
    feedText(mRaw.data(), n);
}

void ObdLineAssembler::feedText(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) feed(text[i]);
}

void ObdLineAssembler::reset() {
    mCount = 0;
    mDropping = false;
}

void ObdLineAssembler::feed(char c) {
    if (c == logger::kObdPrompt) {
        mCount = 0;
        mDropping = false;
        mSink.prompt();
        return;
    }
    if (mDropping) {
        if (c == '\n') mDropping = false;
        return;
    }
    // With 1023 characters held, the next one is not stored. If it is the "\n", the line ends here
    // and nothing is left to drop; otherwise dropping starts.
    if (mCount == kMaxLine) {
        // The line does not fit with its "\n": hand over what is held.
        mLine[mCount] = '\0';
        mCount = 0;
        mDropping = c != '\n';
        mSink.line(mLine.data(), kMaxLine);
        return;
    }
    mLine[mCount++] = c;
    if (c == '\n') {
        const std::size_t length = mCount;
        mLine[length] = '\0';
        mCount = 0;
        mSink.line(mLine.data(), length);
    }
}

}  // namespace kvx
