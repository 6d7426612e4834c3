#include "obd/ElmSetupReply.h"

namespace kvx {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters an adapter sends at the right rate: printable ASCII, CR, LF, tab.
// Some clones send a NUL around a reset, which is no sign of a wrong rate.
bool isAdapterText(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\t' || b == 0; }

}  // namespace

std::size_t ElmSetupReply::advance(std::string_view word, std::size_t matched, char c) {
    if (matched == word.size()) return matched;
    if (upper(c) == word[matched]) return matched + 1;
    // Neither word repeats its first letter, so a mismatch starts over at most
    // with this character.
    return upper(c) == word[0] ? 1 : 0;
}

std::size_t ElmSetupReply::feed(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (mPrompted) return i;
        const std::uint8_t b = bytes[i];
        ++mBytes;
        if (!isAdapterText(b)) {
            mGarbled = true;
            continue;
        }
        const char c = static_cast<char>(b);
        if (c == '>') {
            mPrompted = true;
            continue;
        }
        mElmMatched = advance(kElm, mElmMatched, c);
        mOkMatched = advance(kOk, mOkMatched, c);
    }
    return count;
}

}  // namespace kvx
