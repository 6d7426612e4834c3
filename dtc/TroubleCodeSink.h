#pragma once

#include <string_view>

namespace kvx {

// Receives the raw codes cut out of trouble-code answers, one call per code, in
// arrival order. A raw code is the four characters of the code's two bytes as
// they stood in the answer (not checked: "0000" fillers and junk arrive too).
// The view is valid only during the call.
class TroubleCodeSink {
public:
    virtual ~TroubleCodeSink() = default;
    virtual void addCode(std::string_view rawCode) = 0;
};

}  // namespace kvx
