/*
 * Writes measured values as text into the caller's buffer. The overload for a quantity looks up
 * its unit and passes everything but levels in a probe's own unit to the overload for a unit,
 * which picks prefix and decimals.
 */
#include "measure/MeasureText.h"

#include "types/FixedText.h"
#include "types/Probe.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kvx::measure {
namespace {

std::string_view unitText(Unit unit) {
    switch (unit) {
    case Unit::volt: return "V";
    case Unit::hertz: return "Hz";
    case Unit::second: return "s";
    case Unit::percent: return "%";
    case Unit::count: return "";
    }
    return "";
}

struct Prefix {
    double scale;
    const char* text;
};
// Must stay in descending order, as the search takes the first prefix that fits; formatValue()
// also relies on index 3 being the empty prefix and on the last being the smallest.
constexpr std::array<Prefix, 7> kPrefixes = {{
    {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1.0, ""}, {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}}};


}  // namespace

std::string_view formatValue(char* buffer, std::size_t size, Unit unit, double value) {
    if (size == 0) return {};
    if (unit == Unit::count) return printedText(buffer, size, std::snprintf(buffer, size, "%.0f", value));
    if (unit == Unit::percent)
        return printedText(buffer, size, std::snprintf(buffer, size, "%.2f %%", value));
    const double magnitude = std::fabs(value);
    // Zero, infinities and NaN keep the empty prefix, so zero volts reads "0.000 V".
    const Prefix* prefix = &kPrefixes[3];
    if (magnitude > 0.0 && std::isfinite(magnitude)) {
        prefix = &kPrefixes.back();
        // For 0.0125 s the empty prefix gives 13, too small, and milli gives 12500, so the text is
        // "12.50 ms".
        for (const Prefix& p : kPrefixes) {
            // The rounded figure decides: 999.96 mV is shown as 1.000 V.
            if (std::round(magnitude / p.scale * 1000.0) >= 1000.0) {
                prefix = &p;
                break;
            }
        }
    }
    const double shown = value / prefix->scale;
    const double rounded = std::fabs(shown);
    // The limits lie where rounding adds a digit: 9.9996 prints as "10.00", not "10.000".
    const int decimals = rounded >= 99.995 ? 1 : (rounded >= 9.9995 ? 2 : 3);
    return printedText(buffer, size,
                   std::snprintf(buffer, size, "%.*f %s%.*s", decimals, shown, prefix->text,
                                 static_cast<int>(unitText(unit).size()), unitText(unit).data()));
}

std::string_view formatValue(char* buffer, std::size_t size, Quantity quantity, double value,
                             std::string_view channelUnit) {
    const Unit unit = unitOf(quantity);
    if (unit != Unit::volt || channelUnit == "V") return formatValue(buffer, size, unit, value);
    const double magnitude = std::fabs(value);
    // No prefix scales these values, so large ones lose their decimals and small ones their
    // digits: 0.0042 prints as "0.004".
    const char* format = magnitude >= 999.95 ? "%.0f " : magnitude >= 99.995 ? "%.1f " : magnitude >= 9.9995 ? "%.2f " : "%.3f ";
    return formatQuantity(buffer, size, format, value, channelUnit);
}

}  // namespace kvx::measure
