#pragma once

#include <cstdint>
#include <string_view>

#include "dtc/TroubleCodeText.h"

namespace kvx {

// One row of the trouble-code list: the code and its description as
// DescriptionTable::lookup gives it (Windows-1250: a built-in record's 92 bytes
// with their trailing spaces, a generic text, or the placeholder of a code
// without a description); and the control unit that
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
