#pragma once

#include <string_view>

#include "obd/CodeAnswerSink.h"

namespace kvx {

class TroubleCodeList;

// Takes the parser's trouble-code answers and cuts them into the codes of the
// trouble-code list (which drops them while its dialog is closed); each answer
// ends the list's reading, also one of no codes. "NO DATA" is such an answer
// of no codes; an error answer fails the reading.
class TroubleCodeForwarder final : public CodeAnswerSink {
public:
    explicit TroubleCodeForwarder(TroubleCodeList& list) : mList(list) {}
    void codeAnswer(std::string_view text, bool countFirst, std::uint32_t ecu) override;
    void messageAnswer(bool failed) override;

private:
    TroubleCodeList& mList;
};

}  // namespace kvx
