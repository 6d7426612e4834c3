#pragma once

#include <string_view>

namespace kvx {

// Takes the trouble-code answers (Mode 03 "43..." and Mode 07 "47...") that the
// response parser finds: a single line, or the text joined from the segments
// of a multi-line answer. The text is valid only during the call.
//
// `headerSeen` is the multi-line assembly's header flag at the time of the
// call: when set, the code count is the byte after the service byte; when
// clear, it follows from the text's length. The parser clears the flag after
// the call, so the receiver only reads it.
class CodeAnswerSink {
public:
    virtual ~CodeAnswerSink() = default;
    virtual void codeAnswer(std::string_view text, bool headerSeen) = 0;
};

}  // namespace kvx
