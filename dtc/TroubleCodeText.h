#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kvx {

// The five-character trouble code as the user reads it: a system letter
// (P, C, B or U), a digit, and the raw code's last three characters.
struct TroubleCodeText {
    static constexpr std::size_t kChars = 5;
    std::array<char, kChars> chars{};

    std::string_view view() const { return std::string_view(chars.data(), chars.size()); }
    friend bool operator==(const TroubleCodeText&, const TroubleCodeText&) = default;
};

// A raw code's first hex digit picks letter and digit: 0-3 P0-P3, 4-7 C0-C3,
// 8-B B0-B3, C-F U0-U3. The other three characters are kept as they are (also
// their letter case). No text for a raw code that is not four characters long
// or does not start with a hex digit.
std::optional<TroubleCodeText> formatCode(std::string_view rawCode);

}  // namespace kvx
