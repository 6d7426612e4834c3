#include "obd/ObdEchoMarker.h"

#include "obd/ObdText.h"

namespace kvx {

bool isObdEchoOf(std::string_view line, std::string_view requestText) {
    // The interpreter ends its echo with a line end of its own, so only the
    // line's first (length - 2) characters are compared, against the start of
    // the request. An empty line carries nothing to compare and is no echo.
    if (line.size() <= 2) return false;
    const std::size_t n = line.size() - 2;
    if (requestText.size() < n) return false;
    return obdtext::startsWithIgnoreCase(line.substr(0, n), requestText.substr(0, n));
}

}  // namespace kvx
