#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "types/Rect.h"
#include "types/ObdPanelDefinition.h"

namespace kvx {

// What one Mode 01 answer of a value row's PID shows: the value, its display
// text (CP1250 bytes; "-" when the answer has no text of its own) and the
// row's vertical position for it.
struct ObdDecodedValue {
    static constexpr std::size_t kTextBytes = 64;

    double value = 0.0;
    std::array<char, kTextBytes> text{'-'};  // NUL-terminated
    std::size_t textLength = 1;
    // MIL and PTO rows draw a bit at fixed heights instead of on the range.
    bool fixedRow = false;
    std::int32_t y = 0;

    std::string_view textView() const { return {text.data(), textLength}; }
};

namespace obdvalue {

// Value and text of the answer data bytes A, B, C, D for (pid, valueIndex).
// A pair without a decoding rule gives value 0 and "-". Leaves y at 0.
ObdDecodedValue decode(std::uint8_t pid, std::uint8_t valueIndex, const std::array<std::uint8_t, 4>& data);

// The client y of `decoded` inside the row's graph area `inner`: the lower end
// of the range on the bottom edge, the upper end on the top edge; fixed rows at
// top + 2 when the bit is set and bottom - 2 when it is clear. A range that
// cannot scale (both ends equal) puts every value on the bottom edge.
std::int32_t positionY(const ObdPanelDefinition& definition, const ObdDecodedValue& decoded, const Rect& inner);

// decode() for the row's PID and value index, with y filled in.
ObdDecodedValue decodeForRow(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data,
                             const Rect& inner);
// decode()'s value alone for the row's PID and value index, without any text.
double rowValue(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data);
// decodeForRow()'s y alone, without formatting any text.
std::int32_t rowPositionY(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data,
                          const Rect& inner);

}  // namespace obdvalue
}  // namespace kvx
