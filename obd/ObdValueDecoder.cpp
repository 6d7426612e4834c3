/*
 * Turns the four data bytes of an OBD Mode 01 answer into a value, a display text and a height in
 * a graph row. One switch, in decodeWith(), holds the scaling rules and calls the same helper
 * names for two output types: the ObdDecodedValue overloads also format text, the PlainValue ones
 * just store the number. decode() and decodeForRow() take the first way, rowValue() and
 * rowPositionY() the second, so a shown value and its graph follow one rule. Both ways share
 * positionOfValue() for the height, and nothing is kept between calls.
 */
#include "obd/ObdValueDecoder.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "obd/ObdCatalogue.h"
#include "platform/Cp1250Literal.h"

namespace kvx::obdvalue {
namespace {

using Text = Cp1250Literal<ObdDecodedValue::kTextBytes>;

// Fuel system status (PID 03) for the status values 1, 2, 4, 8, 16.
constexpr std::array<Text, 5> kFuelSystem = {
    "Nyitott kör - a feltételek még nem teljesültek.", "Zárt kör - lambda szonda szabályzás aktív.",
    "Nyitott kör - gyorsítás/lassítás miatt.",          "Nyitott kör - rendszer hiba miatt.",
    "Zárt kör, de legalább egy lambda szonda hibás.",
};
// Secondary air status (PID 12) for A and 7 = 1, 2, 4.
constexpr std::array<Text, 3> kSecondaryAir = {"Katalizátor előtti", "Katalizátor utáni", "Légköri / Ki"};
// OBD type (PID 1C) for A = 1 .. 9.
constexpr std::array<Text, 9> kObdType = {
    "OBD II (California ARB", "OBD (Federal EPA)", "OBD és OBD II", "OBD I", "Nem OBD", "EOBD",
    "EOBD és OBD II",         "EOBD és OBD",       "EOBD, OBD és OBD II",
};
// Stands for a byte A outside 1 to 9, 0 included.
constexpr Text kUnknownObdType = "???";
// Power take-off (PID 1E) and the MIL (PID 01) as their rows say them.
constexpr Text kPtoActive = "PTO aktív";
constexpr Text kPtoInactive = "PTO nem aktív";
// Oxygen sensors present, bit 0 first: PID 13 (two banks of four) and PID 1D (four banks of two).
constexpr std::array<std::string_view, 8> kSensorsTwoBanks = {"B1S1", "B1S2", "B1S3", "B1S4",
                                                              "B2S1", "B2S2", "B2S3", "B2S4"};
// The same bit names a different sensor in the two layouts: bit 2 is B1S3 above but B2S1 here.
constexpr std::array<std::string_view, 8> kSensorsFourBanks = {"B1S1", "B1S2", "B2S1", "B2S2",
                                                               "B3S1", "B3S2", "B4S1", "B4S2"};

// Replaces the text, cutting it at 63 characters so that the terminator fits. Bytes of a longer
// earlier text may remain behind the terminator, so textLength decides what counts.
void setText(ObdDecodedValue& out, std::string_view text) {
    std::size_t n = text.size() < ObdDecodedValue::kTextBytes - 1 ? text.size() : ObdDecodedValue::kTextBytes - 1;
    for (std::size_t i = 0; i < n; ++i) out.text[i] = text[i];
    out.text[n] = '\0';
    out.textLength = n;
}

// Continues at textLength, so the default "-" has to be cleared before the first call or it would
// stay in front. Characters that would take the terminator's place are dropped.
void appendText(ObdDecodedValue& out, std::string_view text) {
    for (const char c : text) {
        if (out.textLength + 1 >= ObdDecodedValue::kTextBytes) break;
        out.text[out.textLength++] = c;
    }
    out.text[out.textLength] = '\0';
}

// A number right-aligned in `width` characters with the catalogue's decimals of the value.
void setNumber(ObdDecodedValue& out, double value, int width, int decimals) {
    out.value = value;
    // snprintf returns the length it wanted to write, which can exceed the buffer, or a negative
    // number on failure; the next line turns these into 63 and 0. With width 8 and one decimal,
    // 39.2157 becomes four spaces and "39.2".
    const int n = std::snprintf(out.text.data(), out.text.size(), "%*.*f", width, decimals, value);
    out.textLength = n < 0 ? 0 : (static_cast<std::size_t>(n) < out.text.size() ? static_cast<std::size_t>(n) : out.text.size() - 1);
}

// Writes the highest bit first: 0x801 gives "100000000001". The value must stay below 4096, since
// higher bits would be missing from the text.
void setBits12(ObdDecodedValue& out, unsigned value) {
    out.value = value;
    for (int bit = 11; bit >= 0; --bit) out.text[static_cast<std::size_t>(11 - bit)] = ((value >> bit) & 1u) ? '1' : '0';
    out.text[12] = '\0';
    out.textLength = 12;
}

void setFuelSystem(ObdDecodedValue& out, unsigned status) {
    out.value = status;
    // Only an exact single bit has a text: status 4 picks the third entry. With 0 or several bits,
    // such as 3, the text stays "-" while the value still carries the status.
    for (std::size_t k = 0; k < kFuelSystem.size(); ++k) {
        if (status == (1u << k)) setText(out, kFuelSystem[k].view());
    }
}

void setSensors(ObdDecodedValue& out, unsigned a, const std::array<std::string_view, 8>& names) {
    out.value = a;
    // Removes the default "-", so an answer without sensors shows an empty text. All eight names
    // together take 32 characters and fit.
    setText(out, {});
    for (std::size_t bit = 0; bit < names.size(); ++bit) {
        if ((a >> bit) & 1u) appendText(out, names[bit]);
    }
}

void setFixedBit(ObdDecodedValue& out, bool set, std::string_view onText, std::string_view offText) {
    // This flag makes positionOfValue() use the two fixed heights and ignore the row's range.
    out.fixedRow = true;
    out.value = set ? 1.0 : 0.0;
    setText(out, set ? onText : offText);
}

double word(unsigned high, unsigned low) { return static_cast<double>(high * 256 + low); }

}  // namespace

namespace {

// What the step graph needs of an answer: the value and whether the row is a
// fixed bit row. Building it costs no text buffer, so the fill's decoding of
// every answer it offers stays cheap.
struct PlainValue {
    double value = 0.0;
    bool fixedRow = false;
};

// These overloads must keep the names and parameter lists of the text versions, because
// decodeWith() calls either set with the same arguments. A change to how one sets value or
// fixedRow has to be made in both, or graph and text part ways.
void setText(PlainValue&, std::string_view) {}
void setNumber(PlainValue& out, double value, int, int) { out.value = value; }
void setBits12(PlainValue& out, unsigned value) { out.value = value; }
void setFuelSystem(PlainValue& out, unsigned status) { out.value = status; }
void setSensors(PlainValue& out, unsigned a, const std::array<std::string_view, 8>&) { out.value = a; }
void setFixedBit(PlainValue& out, bool set, std::string_view, std::string_view) {
    out.fixedRow = true;
    out.value = set ? 1.0 : 0.0;
}

// One table of rules for both outputs: ObdDecodedValue with the texts, PlainValue without.
template <typename Out>
Out decodeWith(std::uint8_t pid, std::uint8_t valueIndex, const std::array<std::uint8_t, 4>& data) {
    Out out;
    const unsigned a = data[0], b = data[1], c = data[2], d = data[3];
    // Only a text needs the decimals: the step graph's values do without the look-up.
    const int places = std::is_same_v<Out, ObdDecodedValue> ? obdcatalogue::decimals(pid, valueIndex) : 0;
    const unsigned index = valueIndex;
    // Byte 128 is the zero point: 0 gives -100 and 255 gives 99.21875.
    const auto offset128 = [](unsigned byte) { return (static_cast<double>(byte) - 128.0) * 0.78125; };

    switch (pid) {
    case 0x01:
        // Byte A carries two things: the low seven bits are a count and the top bit is the MIL, so
        // 0x83 gives 3 and "BE". The bit rows split byte B: its low nibble goes in front of C, its
        // high nibble in front of D. B = 0x17 with C = 0x65 and D = 0x04 gives 0x765 and 0x104.
        if (index == 0) setNumber(out, a & 0x7Fu, 3, places);
        else if (index == 1) setFixedBit(out, (a & 0x80u) != 0, "BE", "KI");
        else if (index == 2) setBits12(out, (b & 0x0Fu) * 256 + c);
        else if (index == 3) setBits12(out, (b >> 4) * 256 + d);
        break;
    case 0x03:
        // A and B each hold a status of their own; the mask drops the upper three bits, which have
        // no text.
        if (index == 0) setFuelSystem(out, a & 0x1Fu);
        else if (index == 1) setFuelSystem(out, b & 0x1Fu);
        break;
    case 0x04:
    case 0x11:
        // The factor is 100 / 255, so a full byte gives 100.
        if (index == 0) setNumber(out, a * 0.39215686274509803, 8, places);
        break;
    case 0x05:
    case 0x0F:
        // The conversion to double comes before the subtraction: in unsigned arithmetic a byte
        // below 40 would wrap to a huge number. 0 gives -40 and 123 gives 83.
        if (index == 0) setNumber(out, static_cast<double>(a) - 40.0, 8, places);
        break;
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
        if (index == 0) setNumber(out, offset128(a), 8, places);
        else if (index == 1) setNumber(out, offset128(b), 8, places);
        break;
    case 0x0A:
        if (index == 0) setNumber(out, a * 3.0, 8, places);
        break;
    case 0x0B:
    case 0x0D:
        if (index == 0) setNumber(out, a, 8, places);
        break;
    case 0x0C:
        // Bytes 0x1A and 0xF8 form 6904, a quarter of which is 1726 revolutions per minute.
        if (index == 0) setNumber(out, word(a, b) * 0.25, 8, places);
        break;
    case 0x0E:
        // Half degrees around 128: 0 gives -64 and 255 gives 63.5.
        if (index == 0) setNumber(out, (static_cast<double>(a) - 128.0) * 0.5, 8, places);
        break;
    case 0x10:
        if (index == 0) setNumber(out, word(a, b) * 0.01, 8, places);
        break;
    case 0x12:
        if (index == 0) {
            // Bits above the lowest three are ignored. A combination such as 3 keeps its value but
            // leaves the text at "-".
            const unsigned status = a & 7u;
            out.value = status;
            if (status == 1) setText(out, kSecondaryAir[0].view());
            else if (status == 2) setText(out, kSecondaryAir[1].view());
            else if (status == 4) setText(out, kSecondaryAir[2].view());
        }
        break;
    case 0x13:
        if (index == 0) setSensors(out, a, kSensorsTwoBanks);
        break;
    case 0x14: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x1B:
        if (index == 0) setNumber(out, a * 0.005, 8, places);
        else if (index == 1) setNumber(out, offset128(b), 8, places);
        break;
    case 0x1C:
        if (index == 0) {
            out.value = a;
            // The range test guards the table access, since the codes start at 1 and the table at
            // 0: code 6 reads entry 5, "EOBD".
            setText(out, (a >= 1 && a <= 9) ? kObdType[a - 1].view() : kUnknownObdType.view());
        }
        break;
    case 0x1D:
        if (index == 0) setSensors(out, a, kSensorsFourBanks);
        break;
    case 0x1E:
        if (index == 0) setFixedBit(out, (a & 1u) != 0, kPtoActive.view(), kPtoInactive.view());
        break;
    case 0x21:
        if (index == 0) setNumber(out, word(a, b), 8, places);
        break;
    case 0x22:
        if (index == 0) setNumber(out, word(a, b) * 0.079, 8, places);
        break;
    case 0x23:
        if (index == 0) setNumber(out, word(a, b) * 10.0, 8, places);
        break;
    case 0x24: case 0x25: case 0x26: case 0x27: case 0x28: case 0x29: case 0x2A: case 0x2B:
        // Both values are 16-bit here, the first from A and B, the second from C and D. A first
        // word of 32768 gives 0.999424, close to a ratio of 1.
        if (index == 0) setNumber(out, word(a, b) * 0.0000305, 8, places);
        else if (index == 1) setNumber(out, word(c, d) * 0.000122, 8, places);
        break;
    case 0x34: case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B:
        // The first value scales as for 0x24 to 0x2B, but the second is signed around 32768 in
        // steps of 1/256: 0x8000 gives 0 and 0x8100 gives 1.
        if (index == 0) setNumber(out, word(a, b) * 0.0000305, 8, places);
        else if (index == 1) setNumber(out, (word(c, d) - 32768.0) * 0.00390625, 8, places);
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

namespace {

// Client y grows downwards, so larger values move up from inner.bottom. Values outside the range
// are not limited to the row; they land above or below it.
std::int32_t positionOfValue(const ObdPanelDefinition& definition, double value, bool fixedRow, const Rect& inner) {
    if (fixedRow) return value != 0.0 ? inner.top + 2 : inner.bottom - 2;
    const double span = definition.upperEnd - definition.lowerEnd;
    // The 0.5 makes the truncating conversion below round to the nearest pixel. With a range of 0
    // to 100, top 10 and bottom 110, the value 25 gives 85.5 and so y 85. Equal ends divide by
    // zero here, and the next line discards that result.
    const double y = inner.bottom - (value - definition.lowerEnd) * (inner.bottom - inner.top) / span + 0.5;
    if (span == 0.0 || !std::isfinite(y)) return inner.bottom;
    // Far outside the range (a damaged definition) the row is clipped anyway;
    // the clamp only keeps the conversion defined.
    constexpr double kLimit = 1.0e9;
    return static_cast<std::int32_t>(y < -kLimit ? -kLimit : (y > kLimit ? kLimit : y));
}

}  // namespace

ObdDecodedValue decode(std::uint8_t pid, std::uint8_t valueIndex, const std::array<std::uint8_t, 4>& data) {
    return decodeWith<ObdDecodedValue>(pid, valueIndex, data);
}

// Works from the unrounded value, not from the text's decimals, and needs fixedRow as decode() set
// it.
std::int32_t positionY(const ObdPanelDefinition& definition, const ObdDecodedValue& decoded, const Rect& inner) {
    return positionOfValue(definition, decoded.value, decoded.fixedRow, inner);
}

ObdDecodedValue decodeForRow(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data,
                             const Rect& inner) {
    ObdDecodedValue decoded = decode(definition.pid, definition.valueIndex, data);
    // Must follow decode(), which fills the value and the fixed-row flag that the height depends
    // on.
    decoded.y = positionY(definition, decoded, inner);
    return decoded;
}

// For the fixed bit rows this is 1 or 0; a pair without a rule also gives 0, so the result alone
// does not tell them apart.
double rowValue(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data) {
    return decodeWith<PlainValue>(definition.pid, definition.valueIndex, data).value;
}

// Gives the same y as decodeForRow() for the same arguments, as both use the same rules and the
// same height calculation.
std::int32_t rowPositionY(const ObdPanelDefinition& definition, const std::array<std::uint8_t, 4>& data,
                          const Rect& inner) {
    const PlainValue plain = decodeWith<PlainValue>(definition.pid, definition.valueIndex, data);
    return positionOfValue(definition, plain.value, plain.fixedRow, inner);
}

}  // namespace kvx::obdvalue
