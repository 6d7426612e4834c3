/*
 * Turns hex text into numbers, a digit or a byte at a time; the byte reader relies on the digit
 * lookup's -1 to find where digits start and end.
 */
#include "device/HexText.h"

namespace kvx {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::uint8_t readHexByte(std::string_view text, std::size_t pos) {
    while (pos < text.size() && hexDigitValue(text[pos]) < 0) ++pos;
    if (pos >= text.size()) return 0;
    const int high = hexDigitValue(text[pos]);
    const int low = pos + 1 < text.size() ? hexDigitValue(text[pos + 1]) : -1;
    // "1G" gives high 1, low -1, so 0x10.
    return static_cast<std::uint8_t>(high * 16 + (low < 0 ? 0 : low));
}

}  // namespace kvx
