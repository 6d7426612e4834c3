#pragma once

#include <string_view>

#include "dtc/TroubleCodeText.h"

namespace kvx {

// One row of the trouble-code list: the code and its description, a view of
// the 92 Windows-1250 bytes of the built-in table (with their trailing spaces)
// or empty for a code the table does not describe.
struct TroubleCodeRow {
    TroubleCodeText code;
    std::string_view description;
};

}  // namespace kvx
