#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvx::measure {

// What a measurement row shows of its channel.
enum class Quantity : std::uint8_t {
    minimum,
    maximum,
    peakToPeak,
    mean,
    rms,
    acRms,
    frequency,
    period,
    dutyPositive,
    dutyNegative,
    widthPositive,
    widthNegative,
    riseTime,
    fallTime,
    edges,
};
inline constexpr std::size_t kQuantities = 15;

// Every quantity in the order above, for menus and tables.
inline constexpr std::array<Quantity, kQuantities> kAllQuantities = {
    Quantity::minimum,       Quantity::maximum,       Quantity::peakToPeak,   Quantity::mean,
    Quantity::rms,           Quantity::acRms,         Quantity::frequency,    Quantity::period,
    Quantity::dutyPositive,  Quantity::dutyNegative,  Quantity::widthPositive, Quantity::widthNegative,
    Quantity::riseTime,      Quantity::fallTime,      Quantity::edges};

enum class Unit : std::uint8_t { volt, hertz, second, percent, count };

Unit unitOf(Quantity quantity);
// The quantities that need the signal's edges, read from samples; the others
// come from the block index's extremes and sums.
bool needsEdges(Quantity quantity);
// The key of the command-line tool's JSON ("min", "peakToPeak", ...).
std::string_view jsonKey(Quantity quantity);
// The panel's name of the quantity (UTF-8).
std::string_view label(Quantity quantity);

// Why a quantity has no value.
enum class Reason : std::uint8_t {
    none,           // measured
    noData,         // nothing held in the span
    noEdge,         // the signal does not cross its middle (or has no such edge)
    tooFewPeriods,  // fewer than one whole period
    tooManyEdges,   // the live scan's budget ended before the span did
    tooSparse,      // the math channel's live rows lie too far apart to time edges by
    mathOff,        // the row names the math channel, which is switched off
};
// The panel's tooltip (UTF-8, Hungarian) and the tool's text (English).
std::string_view reasonText(Reason reason);
std::string_view reasonEnglish(Reason reason);

// One measured quantity: its value in SI units (V, Hz, s; duty in %; edges
// counted), or the reason there is none.
struct Value {
    double value = 0.0;
    Reason reason = Reason::noData;
    bool measured() const { return reason == Reason::none; }
};

// Every quantity of one channel over one span.
struct ChannelMeasurement {
    std::array<Value, kQuantities> values{};
    const Value& operator[](Quantity q) const { return values[static_cast<std::size_t>(q)]; }
    Value& operator[](Quantity q) { return values[static_cast<std::size_t>(q)]; }
};

}  // namespace kvx::measure
