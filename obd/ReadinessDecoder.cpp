/*
 * Turns the four data bytes of a readiness answer into table rows in two steps: monitorBits packs
 * them into two 16-bit masks, then decodeRows walks the table of the engine's kind and looks up
 * each monitor's bit. One bit number serves both masks, so a table entry needs a single number.
 * The same masks and tables serve the answer since the clearing and, where given, the one for this
 * drive cycle.
 */
#include "obd/ReadinessDecoder.h"

#include <span>

namespace kvx::readiness {
namespace {

struct MonitorBit {
    ReadinessMonitor monitor;
    std::uint8_t bit;  // in MonitorBits
};

// Bytes C and D of a compression engine leave bits 2 and 4 reserved.
constexpr MonitorBit kSpark[] = {
    {ReadinessMonitor::Misfire, 0},          {ReadinessMonitor::FuelSystem, 1},
    {ReadinessMonitor::Components, 2},       {ReadinessMonitor::Catalyst, 8},
    {ReadinessMonitor::HeatedCatalyst, 9},   {ReadinessMonitor::EvaporativeSystem, 10},
    {ReadinessMonitor::SecondaryAir, 11},    {ReadinessMonitor::AcRefrigerant, 12},
    {ReadinessMonitor::OxygenSensor, 13},    {ReadinessMonitor::OxygenSensorHeater, 14},
    {ReadinessMonitor::EgrVvt, 15},
};
constexpr MonitorBit kCompression[] = {
    {ReadinessMonitor::Misfire, 0},        {ReadinessMonitor::FuelSystem, 1},
    {ReadinessMonitor::Components, 2},     {ReadinessMonitor::NmhcCatalyst, 8},
    {ReadinessMonitor::NoxScr, 9},         {ReadinessMonitor::BoostPressure, 11},
    {ReadinessMonitor::ExhaustGasSensor, 13}, {ReadinessMonitor::PmFilter, 14},
    {ReadinessMonitor::EgrVvt, 15},
};
// The spark table is the longer one, eleven entries against nine, so this bound covers both.
static_assert(std::size(kSpark) <= VehicleDiagnosis::kMaxReadinessRows);

// Support is tested first: an incomplete bit counts for nothing when the supported bit is clear.
MonitorStatus statusOf(MonitorBits bits, std::uint8_t bit) {
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    if ((bits.supported & mask) == 0) return MonitorStatus::Unsupported;
    return (bits.incomplete & mask) != 0 ? MonitorStatus::Incomplete : MonitorStatus::Complete;
}

}  // namespace

// Example: B = 0x17, C = 0x21, D = 0x20 give supported 0x2107 and incomplete 0x2001, so misfire
// (bit 0) and oxygen sensor (bit 13) are incomplete while catalyst (bit 8) is complete.
MonitorBits monitorBits(const std::array<std::uint8_t, 4>& data) {
    return {.supported = static_cast<std::uint16_t>((data[1] & 0x07u) | data[2] << 8),
            .incomplete = static_cast<std::uint16_t>((data[1] >> 4 & 0x07u) | data[3] << 8)};
}

void decodeRows(bool compression, MonitorBits sinceClear, std::optional<MonitorBits> thisCycle,
                BoundedList<ReadinessRow, VehicleDiagnosis::kMaxReadinessRows>& rows) {
    rows.clear();
    const std::span<const MonitorBit> monitors = compression ? std::span<const MonitorBit>(kCompression)
                                                             : std::span<const MonitorBit>(kSpark);
    for (const MonitorBit& m : monitors) {
        ReadinessRow row{.monitor = m.monitor, .status = statusOf(sinceClear, m.bit), .thisCycle = std::nullopt};
        if (thisCycle) row.thisCycle = statusOf(*thisCycle, m.bit);
        rows.push_back(row);
    }
}

}  // namespace kvx::readiness
