#include "obd/ObdEchoMarker.h"

#include "obd/ObdText.h"

namespace kvx {
namespace {

bool isInsignificant(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The next character from `at` on that counts for the comparison, or the end.
std::size_t next(std::string_view text, std::size_t at) {
    while (at < text.size() && isInsignificant(text[at])) ++at;
    return at;
}

}  // namespace

bool isObdEchoOf(std::string_view line, std::string_view requestText) {
    std::size_t l = next(line, 0);
    std::size_t r = next(requestText, 0);
    if (l == line.size()) return false;
    while (l < line.size()) {
        if (r == requestText.size()) return false;  // longer than the request
        if (!obdtext::startsWithIgnoreCase(line.substr(l, 1), requestText.substr(r, 1))) return false;
        l = next(line, l + 1);
        r = next(requestText, r + 1);
    }
    return true;
}

}  // namespace kvx
