/*
 * Builds the linear conversions from input volts to a measured quantity and writes the resulting
 * numbers as text. A preset or custom probe starts from the default Probe, volts with gain 1, and
 * changes only what differs. Gain, offset and unit belong together: value() applies the first two,
 * and the unit names the result.
 */
#include "types/Probe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "types/FixedText.h"

namespace kvx {

std::string_view Probe::unitText() const { return fixedText(unit); }

void Probe::setUnit(std::string_view text) { storeUtf8(unit, text); }

Probe probePreset(ProbeKind kind) {
    Probe probe;
    probe.kind = kind;
    switch (kind) {
    case ProbeKind::X10:
        probe.gain = 10.0;
        break;
    case ProbeKind::Clamp10mVPerA:  // 10 mV per ampere
        // 10 mV for each ampere means 1 V stands for 100 A.
        probe.gain = 100.0;
        probe.setUnit("A");
        break;
    case ProbeKind::Clamp100mVPerA:
        probe.gain = 10.0;
        probe.setUnit("A");
        break;
    case ProbeKind::Pressure10Bar:  // 0.5 V is 0 bar, 4.5 V is 10 bar
        probe.gain = 10.0 / 4.0;
        // The gain is 2.5 bar per volt, so the offset is -1.25 bar: 0.5 V gives 0 and 4.5 V gives
        // 11.25 - 1.25 = 10 bar.
        probe.offset = -0.5 * probe.gain;
        probe.setUnit("bar");
        break;
    case ProbeKind::None:
    case ProbeKind::Custom:
        break;
    }
    return probe;
}

Probe customProbe(double gain, double offset, std::string_view unit) {
    Probe probe;
    probe.kind = ProbeKind::Custom;
    probe.gain = gain;
    probe.offset = offset;
    probe.setUnit(unit);
    return probe;
}

std::string_view probeKindName(ProbeKind kind) {
    switch (kind) {
    case ProbeKind::None: return "Nincs";
    case ProbeKind::X10: return "x10";
    case ProbeKind::Clamp10mVPerA: return "Áramfogó 10 mV/A";
    case ProbeKind::Clamp100mVPerA: return "Áramfogó 100 mV/A";
    case ProbeKind::Pressure10Bar: return "Nyomásjeladó 0,5–4,5 V = 0–10 bar";
    case ProbeKind::Custom: return "Egyedi";
    }
    return "Nincs";
}

// The check comes before the cast, so a number of 6 or more never becomes an enumerator.
ProbeKind probeKindFromNumber(unsigned number) {
    return number < static_cast<unsigned>(kProbeKindCount) ? static_cast<ProbeKind>(number) : ProbeKind::None;
}

std::string_view formatQuantity(char* buffer, std::size_t size, const char* numberFormat, double number,
                                std::string_view unit) {
    if (size == 0) return {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buffer, size, numberFormat, number);
#pragma GCC diagnostic pop
    std::size_t used = printedText(buffer, size, n).size();
    // One byte stays reserved for the NUL. When the number has filled the buffer, room is 0 and
    // the unit is dropped.
    const std::size_t room = size - 1 - used;
    const std::size_t u = std::min(unit.size(), room);
    std::memcpy(buffer + used, unit.data(), u);
    used += u;
    buffer[used] = '\0';
    return std::string_view(buffer, used);
}

}  // namespace kvx
