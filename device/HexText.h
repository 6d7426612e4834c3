#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx {

// Hex digits as the interpreter writes them, accepted in either case.
// Returns the digit's value, or -1 for a character that is not a hex digit.
int hexDigitValue(char c);

// One data byte of an answer line: from `pos` on, characters that are not hex
// digits are skipped; the first digit found is the high nibble and a digit right
// after it the low nibble. A lone digit counts as the high nibble (value x 16).
// No digit at or after `pos` gives 0.
std::uint8_t readHexByte(std::string_view text, std::size_t pos);

}  // namespace kvx
