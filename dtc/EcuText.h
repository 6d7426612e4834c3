#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kvx {

// A control unit's name as its answers' header gives it, in hex: a CAN 11-bit
// id in three digits ("7E8"), a CAN 29-bit id in eight ("18DAF110"), another
// bus's source address in two ("10"). Empty for 0 (an answer without header).
struct EcuText {
    std::array<char, 8> chars{};
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
};

constexpr EcuText ecuText(std::uint32_t ecu) {
    EcuText out;
    if (ecu == 0) return out;
    out.length = ecu > 0xFFFu ? 8 : (ecu > 0xFFu ? 3 : 2);
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < out.length; ++i)
        out.chars[out.length - 1 - i] = kDigits[(ecu >> (4 * i)) & 0xFu];
    return out;
}

}  // namespace kvx
