#include "obd/ObdText.h"

#include "device/HexText.h"

namespace kvx::obdtext {
namespace {

// Only A to Z change; bytes above ASCII pass through as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Hex digits and data bytes are read as the trouble-code answers read them.
bool isHexDigit(char c) { return hexDigitValue(c) >= 0; }

std::uint8_t hexValue(char c) {
    const int value = hexDigitValue(c);
    return static_cast<std::uint8_t>(value < 0 ? 0 : value);
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

// The kvx:: prefix is needed: without it the function would call itself.
std::uint8_t readHexByte(std::string_view text, std::size_t position) { return kvx::readHexByte(text, position); }

}  // namespace kvx::obdtext
