#pragma once

#include <string_view>

namespace kvx {

// The OBD command buffer's side of echo recognition: the response parser
// offers it every line first, and the buffer marks the request at its read
// index as echoed when the line is its echo (see isObdEchoOf). The buffer's
// owner takes its own lock; when the lock is not obtained the line is simply
// not checked.
class ObdEchoMarker {
public:
    virtual ~ObdEchoMarker() = default;
    virtual void markEcho(std::string_view line) = 0;
};

// True when the line's first (length - 2) characters equal, ignoring case,
// the first as many characters of the request text (CR LF included): the
// interpreter repeats a request and ends it with a line end of its own. A line
// with nothing before its last two characters is no echo.
bool isObdEchoOf(std::string_view line, std::string_view requestText);

}  // namespace kvx
