/*
 * Splits a raw code's first hex digit into system letter and digit.
 */
#include "dtc/TroubleCodeText.h"

#include "device/HexText.h"

namespace kvx {

std::optional<TroubleCodeText> formatCode(std::string_view rawCode) {
    if (rawCode.size() != 4) return std::nullopt;
    const int first = hexDigitValue(rawCode[0]);
    if (first < 0) return std::nullopt;
    static constexpr char kSystems[4] = {'P', 'C', 'B', 'U'};
    TroubleCodeText text;
    // For "D123" the digit is 13: 13 >> 2 = 3 picks U, 13 & 3 = 1 follows, giving "U1123".
    text.chars[0] = kSystems[first >> 2];
    text.chars[1] = static_cast<char>('0' + (first & 3));
    text.chars[2] = rawCode[1];
    text.chars[3] = rawCode[2];
    text.chars[4] = rawCode[3];
    return text;
}

}  // namespace kvx
