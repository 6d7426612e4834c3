#pragma once

#include <cstddef>

namespace kvx {

// Receives what the line assembler cuts out of the interpreter's output. The
// pointers are valid only during the call and the texts are NUL-terminated at
// `length`; a receiver copies what it keeps. Texts are CP1250 bytes.
class ObdLineSink {
public:
    virtual ~ObdLineSink() = default;
    // The text bytes of one packet as they came, for the control panel's log.
    virtual void rawText(const char* text, std::size_t length) = 0;
    // The interpreter's ">" prompt: the request on the wire is answered.
    virtual void prompt() = 0;
    // One complete line with its "\n" (and usually the CR before it). A line
    // too long for the line buffer arrives cut, without its "\n".
    virtual void line(const char* text, std::size_t length) = 0;
};

}  // namespace kvx
