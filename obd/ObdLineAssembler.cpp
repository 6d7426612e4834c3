/*
 * Runs a character state machine whose held text and flags last from packet to packet, so a line
 * or a CR LF split between two reads comes out as if it had come in one. The sink gets a packet's
 * raw text before the lines and prompts cut from it.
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
    mAfterCr = false;
}

void ObdLineAssembler::deliver(std::string_view end) {
    // With 1022 characters held, the CR still fits and the LF does not, so the line goes out with
    // 1023 characters.
    for (const char c : end)
        if (mCount < kMaxLine) mLine[mCount++] = c;
    const std::size_t length = mCount;
    mLine[length] = '\0';
    mCount = 0;
    mSink.line(mLine.data(), length);
}

void ObdLineAssembler::feed(char c) {
    // The flag counts for the next character only: after CR LF LF, the second LF ends an empty
    // line of its own.
    const bool afterCr = mAfterCr;
    mAfterCr = false;
    if (c == logger::kObdPrompt) {
        if (mCount > 0 && !mDropping) deliver("\r\n");
        mCount = 0;
        mDropping = false;
        mSink.prompt();
        return;
    }
    if (afterCr && c == '\n') return;
    const bool lineEnd = c == '\r' || c == '\n';
    if (mDropping) {
        mDropping = !lineEnd;
        mAfterCr = c == '\r';
        return;
    }
    // The character c is not stored here. An ordinary one begins the dropped rest; a CR or LF is
    // the line's end, so nothing is left to drop.
    if (mCount == kMaxLine) {
        // The line does not fit with its end: hand over what is held.
        mLine[mCount] = '\0';
        mCount = 0;
        mDropping = !lineEnd;
        mAfterCr = c == '\r';
        mSink.line(mLine.data(), kMaxLine);
        return;
    }
    if (c == '\r') {
        mAfterCr = true;
        deliver("\r\n");
        return;
    }
    if (c == '\n') {
        deliver("\n");
        return;
    }
    mLine[mCount++] = c;
}

}  // namespace kvx
