/*
 * Gathers a multi-line answer's characters until three per announced byte are held: a count of 10
 * is complete at 30.
 */
#include "obd/MultiLineAssembly.h"

namespace kvx {

void MultiLineAssembly::startHeader(std::uint8_t count) {
    mExpected = count;
    mLength = 0;
    mBuffer[0] = '\0';
    mHeaderSeen = true;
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
