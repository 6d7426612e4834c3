#pragma once

#include <optional>
#include <string>

#include "measure/Quantity.h"

namespace kvx::cli {

struct MeasureRequest {
    std::string input;
    std::optional<std::string> channels;  // "1,3,..."; all of the file's without it
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
    bool json = false;
    bool math = true;  // the math channel the file's trailer defines, when it has one
};

// `measure`: every quantity of the chosen channels over the samples at
// from <= t < to, read from the file in two passes (levels, then edges) with
// flat memory, and of the math channel that the file's trailer defines (in its
// unit, from every sample row); printed as text or as one JSON object (SI
// units, null where a quantity has no value; the math channel under "math").
int runMeasure(const MeasureRequest& request);

}  // namespace kvx::cli
