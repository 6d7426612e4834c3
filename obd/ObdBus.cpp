/*
 * Works out the car's bus from four kinds of text: a protocol digit, an "atdpn" answer, a
 * protocol-selecting request and a protocol name. The two digit-carrying line parsers strip
 * prefixes and then share one digit mapping. An empty result means the line said nothing about the
 * bus, whereas Unknown is a real finding.
 */
#include "obd/ObdBus.h"

#include "obd/ObdText.h"

namespace kvx::obdbus {

namespace {

using obdtext::startsWithIgnoreCase;

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == ' '; }

// True when nothing but spaces and the line end follows `position`.
bool onlyLineEndFrom(std::string_view line, std::size_t position) {
    for (std::size_t i = position; i < line.size(); ++i)
        if (!isLineEnd(line[i])) return false;
    return true;
}

}  // namespace

std::optional<ObdBus> ofProtocolDigit(char digit) {
    if (!obdtext::isHexDigit(digit)) return std::nullopt;
    const unsigned number = obdtext::hexValue(digit);
    if (number == 0) return ObdBus::Unknown;
    if (number <= 5) return ObdBus::Other;
    if (number <= 0xC) return ObdBus::Can;
    return std::nullopt;
}

std::optional<ObdBus> ofProtocolNumberAnswer(std::string_view line) {
    std::size_t at = 0;
    // The A is skipped only when a hex digit follows: "A6" reads 6, but a lone "A" is itself
    // protocol 10, a CAN one.
    if (line.size() > 1 && (line[0] == 'A' || line[0] == 'a') && obdtext::isHexDigit(line[1])) at = 1;
    if (at >= line.size() || !onlyLineEndFrom(line, at + 1)) return std::nullopt;
    // "A0" and "0": automatic, and no protocol found yet.
    return ofProtocolDigit(line[at]);
}

std::optional<ObdBus> ofProtocolSelection(std::string_view line) {
    if (!startsWithIgnoreCase(line, "atsp") && !startsWithIgnoreCase(line, "attp")) return std::nullopt;
    std::size_t at = 4;
    while (at < line.size() && line[at] == ' ') ++at;
    // "A6": automatic search, trying 6 first; the search may still end elsewhere.
    if (at + 1 < line.size() && (line[at] == 'A' || line[at] == 'a') && obdtext::isHexDigit(line[at + 1]))
        return ObdBus::Unknown;
    // A selection without a digit, or with further text after it, gives nothing.
    if (at >= line.size() || !onlyLineEndFrom(line, at + 1)) return std::nullopt;
    return ofProtocolDigit(line[at]);
}

std::optional<ObdBus> ofProtocolName(std::string_view line) {
    std::string_view name = line;
    if (startsWithIgnoreCase(name, "AUTO, ")) {
        // "AUTO, ISO 9141-2" becomes "ISO 9141-2" and is matched below like a name without the
        // prefix.
        name.remove_prefix(6);
    } else if (startsWithIgnoreCase(name, "AUTO") && onlyLineEndFrom(name, 4)) {
        return ObdBus::Unknown;
    }
    if (startsWithIgnoreCase(name, "ISO 15765")) return ObdBus::Can;
    if (startsWithIgnoreCase(name, "SAE J1850") || startsWithIgnoreCase(name, "ISO 9141") ||
        startsWithIgnoreCase(name, "ISO 14230"))
        return ObdBus::Other;
    return std::nullopt;
}

}  // namespace kvx::obdbus
