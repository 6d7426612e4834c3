#pragma once

#include <cstdint>
#include <string_view>

namespace kvx::obdtext {

// Reading the interpreter's answer text. Texts are CP1250 bytes; only ASCII
// letters compare without regard to case.

bool isHexDigit(char c);
// 0..15 for a hex digit in either case.
std::uint8_t hexValue(char c);

// True when `text` begins with `prefix`, ignoring letter case.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix);

// A data byte of an answer: from `position` on, characters that are not hex
// digits are skipped; the first hex digit is the high nibble and a hex digit
// right after it the low nibble (without one the value is the high nibble
// times 16). 0 when the text ends first or `position` is at or past its end.
std::uint8_t readHexByte(std::string_view text, std::size_t position);

// The big-endian 32-bit number formed by four data bytes.
inline std::uint32_t bytesToMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) | std::uint32_t{d};
}

}  // namespace kvx::obdtext
