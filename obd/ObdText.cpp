#include "obd/ObdText.h"

namespace kvx::obdtext {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::uint8_t hexValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return 0;
}

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

std::uint8_t readHexByte(std::string_view text, std::size_t position) {
    std::size_t i = position;
    while (i < text.size() && !isHexDigit(text[i])) ++i;
    if (i >= text.size()) return 0;
    const unsigned high = hexValue(text[i]);
    if (i + 1 < text.size() && isHexDigit(text[i + 1])) return static_cast<std::uint8_t>(high * 16 + hexValue(text[i + 1]));
    return static_cast<std::uint8_t>(high * 16);
}

std::uint8_t readCount(std::string_view text) {
    unsigned value = 0;
    for (std::size_t i = 0; i < text.size() && i < 4 && isHexDigit(text[i]); ++i) value = value * 16 + hexValue(text[i]);
    return static_cast<std::uint8_t>(value % 256);
}

}  // namespace kvx::obdtext
