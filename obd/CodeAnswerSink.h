#pragma once

#include <cstdint>
#include <string_view>

namespace kvx {

// Takes the trouble-code answers (Mode 03 "43...", Mode 07 "47..." and Mode 0A
// "4A...") that the response parser finds: a single line, or the text joined
// from the segments of a multi-line answer. The text is valid only during the
// call.
//
// `countFirst`: the code count is the byte after the service byte (the joined
// text of a multi-line answer, or any answer on a CAN bus); otherwise it
// follows from the text's length. `ecu`: the control unit that answered, as
// its header names it (ElmLine::ecu), 0 when the answer came without header.
class CodeAnswerSink {
public:
    virtual ~CodeAnswerSink() = default;
    virtual void codeAnswer(std::string_view text, bool countFirst, std::uint32_t ecu) = 0;
    // A request was answered by the interpreter's message instead of data:
    // "NO DATA" (`failed` false; to a trouble-code request: no code stored) or
    // an error such as "CAN ERROR" (`failed` true). Sinks that only take codes
    // need not care.
    virtual void messageAnswer(bool /*failed*/) {}
};

}  // namespace kvx
