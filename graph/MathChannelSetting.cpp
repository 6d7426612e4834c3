/*
 * Keeps the math channel's definition as one settings string of tab-separated fields.
 * mathChannelText writes it and parseMathChannel reads it back, checking the numbers before it
 * builds a channel, so a caller gets a complete definition or nothing. readMathChannel and
 * rememberMathChannel wrap the two around the settings key. The order of the fields is shared by
 * writer and parser and has to change in both together.
 */
#include "graph/MathChannelSetting.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "graph/CGraphLayout.h"
#include "graph/Scales.h"
#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {
namespace {

constexpr std::string_view kMathValue = "MathChannel";
constexpr std::string_view kFormat = "2";
// The first lines kept the zero line as a client y of the window they were
// written in; it is read as divisions on the plot the window starts with.
constexpr std::string_view kClientYFormat = "1";
// Counts the format mark, seven numbers, the name and the unit.
constexpr std::size_t kFields = 10;

// The number must use up the whole text: "12x" and an empty field both fail.
template <typename Number>
bool readWhole(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

// from_chars also accepts "inf" and "nan", which the finite check turns away.
bool readDouble(std::string_view text, double& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

bool readZeroLine(std::string_view text, bool clientY, double& divisions) {
    if (!clientY) return readDouble(text, divisions);
    std::int32_t y = 0;
    if (!readWhole(text, y)) return false;
    // With a scale of 1.0 per division the offset comes out directly in divisions.
    divisions = scales::offsetForZeroY(1.0, CGraphLayout{}.plot(), y);
    return true;
}

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// A name or unit with the separators made spaces, so the line reads back.
void appendText(std::string& line, std::string_view text) {
    // A tab inside a name would otherwise split it and give the line an eleventh field.
    for (const char c : text) line += isSeparator(c) ? ' ' : c;
}

// A stored name or unit as the program would have written it: up to a NUL, line ends as spaces.
std::string storedText(std::string_view field) {
    std::string text(field.substr(0, field.find('\0')));
    for (char& c : text)
        if (isSeparator(c)) c = ' ';
    return text;
}

}  // namespace

std::string mathChannelText(const MathChannel& math) {
    char numbers[160];
    // Seventeen significant digits bring a double back exactly. Each such number takes at most 24
    // characters, so the buffer holds the whole numeric part.
    const int n = std::snprintf(numbers, sizeof numbers, "%.*s\t%d\t%u\t%u\t%u\t%lu\t%.17g\t%.17g\t",
                                static_cast<int>(kFormat.size()), kFormat.data(), math.enabled ? 1 : 0,
                                static_cast<unsigned>(math.operation), static_cast<unsigned>(math.sourceA),
                                static_cast<unsigned>(math.sourceB), static_cast<unsigned long>(math.colour),
                                math.unitsPerDiv, math.zeroDivisions);
    std::string line(numbers, static_cast<std::size_t>(n > 0 ? n : 0));
    appendText(line, math.nameText());
    line += '\t';
    appendText(line, math.ownUnitText());
    return line;
}

std::optional<MathChannel> parseMathChannel(std::string_view text) {
    std::array<std::string_view, kFields> field;
    std::size_t count = 0;
    // Empty fields count too: a line whose unit is empty ends in a tab and still yields ten
    // fields. Even an empty text yields one field, so field[0] is always set below.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\t', start);
        if (count == kFields) return std::nullopt;  // more fields than this format has
        field[count++] = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const bool clientY = field[0] == kClientYFormat;
    if (count != kFields || (field[0] != kFormat && !clientY)) return std::nullopt;

    unsigned on = 0, operation = 0, a = 0, b = 0;
    std::uint32_t colour = 0;
    double zeroDivisions = 0.0;
    double unitsPerDiv = 0.0;
    // Ranges are checked on the wide integers, before the casts below narrow them; a source of 257
    // would otherwise turn into 1.
    if (!readWhole(field[1], on) || on > 1 || !readWhole(field[2], operation) ||
        operation >= static_cast<unsigned>(kMathOperationCount) || !readWhole(field[3], a) ||
        a >= logger::kMaxChannels || !readWhole(field[4], b) || b >= logger::kMaxChannels ||
        !readWhole(field[5], colour) || colour > 0xFFFFFFu || !readDouble(field[6], unitsPerDiv) ||
        !(unitsPerDiv > 0.0) || !readZeroLine(field[7], clientY, zeroDivisions))
        return std::nullopt;

    MathChannel math;
    math.enabled = on == 1;
    math.operation = static_cast<MathOperation>(operation);
    math.sourceA = static_cast<std::uint8_t>(a);
    math.sourceB = static_cast<std::uint8_t>(b);
    math.colour = colour;
    math.unitsPerDiv = unitsPerDiv;
    // Only the divisions are restored; the client y is left to GraphModel, which places the line
    // on its layout's plot.
    math.zeroDivisions = zeroDivisions;
    math.setName(storedText(field[8]));
    math.setOwnUnit(storedText(field[9]));
    return math;
}

// A key that does not open, a value that is no string and a line that does not parse all give the
// same empty result.
std::optional<MathChannel> readMathChannel(SettingsStore& settings) {
    const auto key = settings.open();
    if (!key) return std::nullopt;
    const SettingsValue value = key->read(kMathValue);
    if (value.kind != SettingsValue::Kind::String) return std::nullopt;
    return parseMathChannel(value.text);
}

bool rememberMathChannel(SettingsStore& settings, const MathChannel& math) {
    const auto key = settings.open();
    // Without a key nothing is written and the result is false.
    return key && key->writeString(kMathValue, mathChannelText(math));
}

}  // namespace kvx
