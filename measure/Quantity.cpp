/*
 * Answers fixed questions about quantities and about the reasons a value is missing. The quantity
 * queries read one field of a constant table through facts(), indexed by the enumerator's value,
 * so unit, edge need, key and label are kept in one row. The reason texts come from two switches
 * over the same enumerators, one per language, which must be extended together. The returned views
 * refer to string literals, so they stay valid for the whole run.
 */
#include "measure/Quantity.h"

namespace kvx::measure {
namespace {

struct QuantityFacts {
    Unit unit;
    // refuseTiming() goes by this flag: a row set to true loses its value when a span has no
    // usable edges.
    bool edges;
    std::string_view key;
    std::string_view label;
};

// One row per quantity, in the enumeration's order.
constexpr std::array<QuantityFacts, kQuantities> kFacts = {{
    {Unit::volt, false, "min", "Minimum"},
    {Unit::volt, false, "max", "Maximum"},
    {Unit::volt, false, "peakToPeak", "Csúcstól csúcsig"},
    {Unit::volt, false, "mean", "Középérték"},
    {Unit::volt, false, "rms", "Effektív érték"},
    {Unit::volt, false, "acRms", "AC effektív érték"},
    {Unit::hertz, true, "frequency", "Frekvencia"},
    {Unit::second, true, "period", "Periódusidő"},
    {Unit::percent, true, "dutyPositive", "Pozitív kitöltés"},
    {Unit::percent, true, "dutyNegative", "Negatív kitöltés"},
    {Unit::second, true, "widthPositive", "Pozitív impulzusszélesség"},
    {Unit::second, true, "widthNegative", "Negatív impulzusszélesség"},
    {Unit::second, true, "riseTime", "Felfutási idő"},
    {Unit::second, true, "fallTime", "Lefutási idő"},
    {Unit::count, true, "edges", "Élek száma"},
}};

// The row order is the only link: Quantity::frequency is 6 and finds row 6, the hertz one. Swapped
// rows would still compile, and the index is not range-checked.
const QuantityFacts& facts(Quantity q) { return kFacts[static_cast<std::size_t>(q)]; }

}  // namespace

Unit unitOf(Quantity quantity) { return facts(quantity).unit; }
bool needsEdges(Quantity quantity) { return facts(quantity).edges; }
std::string_view jsonKey(Quantity quantity) { return facts(quantity).key; }
std::string_view label(Quantity quantity) { return facts(quantity).label; }

std::string_view reasonText(Reason reason) {
    switch (reason) {
    case Reason::none: return "";
    case Reason::noData: return "Nincs adat";
    case Reason::noEdge: return "Nincs él";
    case Reason::tooFewPeriods: return "Túl kevés periódus";
    case Reason::tooManyEdges: return "Túl sok él a tartományban";
    case Reason::tooSparse: return "Túl hosszú tartomány a matematikai csatorna időzítéséhez";
    case Reason::mathOff: return "A matematikai csatorna ki van kapcsolva";
    }
    // Reached only by a value outside the enumerators, as the switch handles them all.
    return "";
}

std::string_view reasonEnglish(Reason reason) {
    switch (reason) {
    case Reason::none: return "";
    case Reason::noData: return "no data";
    case Reason::noEdge: return "no edge";
    case Reason::tooFewPeriods: return "too few periods";
    case Reason::tooManyEdges: return "too many edges";
    case Reason::tooSparse: return "span too long for the math channel's timing";
    case Reason::mathOff: return "math channel off";
    }
    return "";
}

}  // namespace kvx::measure
