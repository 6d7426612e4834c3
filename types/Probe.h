#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kvx {

// What sits between the measured point and a channel's input, and so what its
// numbers mean. The fixed recording layout knows only x10 (a flag in the channel
// record and bit 15 of every sample); the others travel beside it.
enum class ProbeKind : std::uint8_t {
    None = 0,           // "Nincs": volts
    X10 = 1,            // "x10": the channel record's flag
    Clamp10mVPerA = 2,  // "Áramfogó 10 mV/A"
    Clamp100mVPerA = 3, // "Áramfogó 100 mV/A"
    Pressure10Bar = 4,  // "Nyomásjeladó 0,5–4,5 V = 0–10 bar"
    Custom = 5,         // "Egyedi": the user's gain, offset and unit
};
inline constexpr int kProbeKindCount = 6;

// The unit's room: up to 8 bytes of UTF-8 ("°C" takes three).
inline constexpr std::size_t kProbeUnitBytes = 8;

// A probe turns input volts into the channel's quantity: value = volts x gain + offset.
struct Probe {
    ProbeKind kind = ProbeKind::None;
    double gain = 1.0;    // units per input volt
    double offset = 0.0;  // the value at 0 V input
    std::array<char, kProbeUnitBytes + 1> unit{'V'};  // NUL-terminated

    std::string_view unitText() const;
    // Cut to 8 bytes without splitting a UTF-8 character; NUL-padded.
    void setUnit(std::string_view text);

    // The quantity at an input voltage, and the size of a span of input volts
    // (a difference or a division: the offset falls out).
    double value(double inputVolts) const { return inputVolts * gain + offset; }
    double span(double inputVolts) const { return inputVolts * gain; }
    // The input voltage of a quantity (a typed trigger level): value() undone;
    // nothing for a gain of 0, at which every input reads the same.
    std::optional<double> inputVolts(double quantity) const {
        if (gain == 0.0) return std::nullopt;
        return (quantity - offset) / gain;
    }
    // "Nincs" and "x10": the numbers are volts, shown as they always were.
    bool showsVolts() const { return kind == ProbeKind::None || kind == ProbeKind::X10; }

    friend bool operator==(const Probe&, const Probe&) = default;
};

// The fixed probes as the dialog offers them (Custom: gain 1, offset 0, "V").
Probe probePreset(ProbeKind kind);
Probe customProbe(double gain, double offset, std::string_view unit);
// The dialog's text of a kind (UTF-8).
std::string_view probeKindName(ProbeKind kind);
// A stored kind number that is not one of the six comes back as None.
ProbeKind probeKindFromNumber(unsigned number);

// The one way a channel's number is written: numberFormat is printf's, for one
// double, and the unit follows it directly ("Va = %7.2f" gives "Va =    1.50V",
// "%7.2f " gives "   1.50 A"). The text is cut to the buffer; UTF-8.
std::string_view formatQuantity(char* buffer, std::size_t size, const char* numberFormat, double number,
                                std::string_view unit);

}  // namespace kvx
