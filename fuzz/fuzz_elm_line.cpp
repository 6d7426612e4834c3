// The interpreter's line reader over arbitrary lines: whatever the bytes, the
// result stays inside its buffer, a line that is no answer carries no bytes
// and no sender, and a character outside hex digits, blanks and the segment's
// colon makes the line text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/ElmLine.h"
#include "device/HexText.h"

namespace {

bool mayBeHex(char c) {
    return kvx::hexDigitValue(c) >= 0 || c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0' || c == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    kvx::ElmLine read;
    kvx::readElmLine(line, read);
    if (read.size > kvx::ElmLine::kMaxBytes) std::abort();
    if (read.kind == kvx::ElmLine::Kind::Text && (read.size != 0 || read.ecu != 0 || read.hasHeader)) std::abort();
    if (read.kind == kvx::ElmLine::Kind::Count && read.count > 0xFFF) std::abort();
    if (read.kind != kvx::ElmLine::Kind::Text)
        for (const char c : line)
            if (!mayBeHex(c)) std::abort();
    // Reading is a function of the line alone.
    kvx::ElmLine again;
    kvx::readElmLine(line, again);
    if (again.kind != read.kind || again.size != read.size || again.ecu != read.ecu) std::abort();
    return 0;
}
