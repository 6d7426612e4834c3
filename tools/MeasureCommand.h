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
};

// `measure`: every quantity of the chosen channels over the samples at
// from <= t < to, read from the file in two passes (levels, then edges) with
// flat memory; printed as text or as one JSON object (SI units, null where a
// quantity has no value).
int runMeasure(const MeasureRequest& request);

}  // namespace kvx::cli
