#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dtc/TroubleCodeSink.h"

namespace kvx {

// Keeps every raw code it is handed, as text, in arrival order.
class RecordingSink final : public TroubleCodeSink {
public:
    void addCode(std::string_view rawCode) override { codes.emplace_back(rawCode); }
    std::vector<std::string> codes;
};

}  // namespace kvx
