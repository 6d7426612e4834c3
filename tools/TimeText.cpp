/*
 * Splits a microsecond count by integer division, so nothing is rounded: 3661000005 gives
 * "01:01:01.000005".
 */
#include "tools/TimeText.h"

#include <cstdio>

namespace kvx::cli {

std::string clockText(std::uint64_t micros) {
    const std::uint64_t seconds = micros / 1'000'000;
    // The largest 64-bit count has ten hour digits, 23 characters in all, so the text is never
    // cut.
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%06llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(micros % 1'000'000));
    return text;
}

}  // namespace kvx::cli
