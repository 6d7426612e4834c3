/*
 * Collects hex text in a fixed buffer: a header starts an answer, and each later segment fills it
 * until the announced length or capacity is reached.
 */
#include "obd/MultiLineAssembly.h"

namespace kvx {

void MultiLineAssembly::startHeader(std::uint16_t count) {
    mExpected = count;
    mLength = 0;
    mBuffer[0] = '\0';
    mHeaderSeen = true;
}

std::size_t MultiLineAssembly::wanted() const {
    // Example: 400 bytes want 1200 characters and are capped at 1000.
    const std::size_t chars = kCharsPerByte * mExpected;
    return chars < kBufferChars ? chars : kBufferChars;
}

bool MultiLineAssembly::appendSegment(std::string_view characters) {
    for (const char c : characters) {
        if (c == '\r' || mLength >= wanted()) break;
        mBuffer[mLength++] = c;
    }
    mBuffer[mLength] = '\0';
    return complete();
}

}  // namespace kvx
