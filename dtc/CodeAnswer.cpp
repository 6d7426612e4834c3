#include "dtc/CodeAnswer.h"

#include "device/HexText.h"

namespace kvx {

namespace {

// "43 " or "47 ", then two hex digits, a space and two more per code byte pair.
constexpr std::size_t kFirstCodeOffset = 3;
constexpr std::size_t kCharsPerCode = 6;
// A line without a count: service byte "43 " and the CR LF are not codes.
constexpr std::size_t kLineOverhead = 5;
// A joined answer: the count byte sits where a line's first code would.
constexpr std::size_t kCountOffset = 3;

}  // namespace

std::size_t codeAnswer(std::string_view text, bool& headerSeen, TroubleCodeSink& sink) {
    std::size_t count = 0;
    std::size_t base = 0;
    if (headerSeen) {
        count = readHexByte(text, kCountOffset);
        headerSeen = false;
        base = kCountOffset;
    } else if (text.size() >= kLineOverhead) {
        count = (text.size() - kLineOverhead) / kCharsPerCode;
    }

    std::size_t passed = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = base + kFirstCodeOffset + kCharsPerCode * k;
        if (at + 4 >= text.size()) break;  // the code's last character is at + 4
        const char raw[4] = {text[at], text[at + 1], text[at + 3], text[at + 4]};
        sink.addCode(std::string_view(raw, sizeof raw));
        ++passed;
    }
    return passed;
}

}  // namespace kvx
