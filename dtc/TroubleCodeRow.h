#pragma once

#include <cstdint>
#include <string_view>

#include "dtc/TroubleCodeText.h"

namespace kvx {

// One row of the trouble-code list: the code and its description, a view of
// the 92 Windows-1250 bytes of the built-in table (with their trailing spaces)
// or empty for a code the table does not describe; and the control unit that
// reported it, by its header (see ecuText), 0 when the answer had none.
struct TroubleCodeRow {
    TroubleCodeText code;
    std::string_view description;
    std::uint32_t ecu = 0;
};

// The description as shown: without the spaces that fill the record, which a
// narrow column would otherwise end in an ellipsis.
constexpr std::string_view trimmedDescription(std::string_view description) {
    const std::size_t end = description.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : description.substr(0, end + 1);
}

}  // namespace kvx
