#pragma once

#include <string_view>

namespace kvx {

// The OBD command buffer's side of echo recognition: the OBD link thread (or
// a response parser given a marker) offers it every line first, and the
// buffer marks the request at its read index as echoed when the line is its
// echo (see isObdEchoOf), and says so. The buffer's owner takes its own lock;
// when the lock is not obtained the line is simply not checked (and is no echo).
class ObdEchoMarker {
public:
    virtual ~ObdEchoMarker() = default;
    virtual bool markEcho(std::string_view line) = 0;
};

// True when the line repeats the request text, or the start of it, with
// spaces, line ends and letter case ignored: the interpreter repeats a
// request as it was typed and ends it with a line end of its own. A line with
// nothing but spaces and line ends is no echo.
bool isObdEchoOf(std::string_view line, std::string_view requestText);

}  // namespace kvx
