#pragma once

#include <cstdint>
#include <string_view>

namespace kvx {

// The on-board monitors whose readiness Mode 01 PID 01 (since the codes were
// cleared) and PID 41 (this drive cycle) report. The first three are every
// engine's; the others are a spark engine's or a compression engine's, as bit 3
// of byte B says. EGR/VVT is both kinds' bit 7 of bytes C and D.
enum class ReadinessMonitor : std::uint8_t {
    Misfire,
    FuelSystem,
    Components,
    // Spark ignition
    Catalyst,
    HeatedCatalyst,
    EvaporativeSystem,
    SecondaryAir,
    AcRefrigerant,
    OxygenSensor,
    OxygenSensorHeater,
    // Compression ignition
    NmhcCatalyst,
    NoxScr,
    BoostPressure,
    ExhaustGasSensor,
    PmFilter,
    // Both
    EgrVvt,
};

// How a monitor stands: its test ran to the end, has not yet, or the vehicle has no such monitor.
enum class MonitorStatus : std::uint8_t { Complete, Incomplete, Unsupported };

namespace readiness {

// The stable English name of a monitor in files and JSON ("misfire", "egrVvt", ...).
constexpr std::string_view monitorId(ReadinessMonitor monitor) {
    switch (monitor) {
    case ReadinessMonitor::Misfire: return "misfire";
    case ReadinessMonitor::FuelSystem: return "fuelSystem";
    case ReadinessMonitor::Components: return "components";
    case ReadinessMonitor::Catalyst: return "catalyst";
    case ReadinessMonitor::HeatedCatalyst: return "heatedCatalyst";
    case ReadinessMonitor::EvaporativeSystem: return "evaporativeSystem";
    case ReadinessMonitor::SecondaryAir: return "secondaryAir";
    case ReadinessMonitor::AcRefrigerant: return "acRefrigerant";
    case ReadinessMonitor::OxygenSensor: return "oxygenSensor";
    case ReadinessMonitor::OxygenSensorHeater: return "oxygenSensorHeater";
    case ReadinessMonitor::NmhcCatalyst: return "nmhcCatalyst";
    case ReadinessMonitor::NoxScr: return "noxScr";
    case ReadinessMonitor::BoostPressure: return "boostPressure";
    case ReadinessMonitor::ExhaustGasSensor: return "exhaustGasSensor";
    case ReadinessMonitor::PmFilter: return "pmFilter";
    case ReadinessMonitor::EgrVvt: return "egrVvt";
    }
    return "";
}

// The monitor's row label in the readiness table, UTF-8.
constexpr std::string_view monitorLabel(ReadinessMonitor monitor) {
    switch (monitor) {
    case ReadinessMonitor::Misfire: return "Égéskimaradás";
    case ReadinessMonitor::FuelSystem: return "Üzemanyag-rendszer";
    case ReadinessMonitor::Components: return "Átfogó alkatrészfigyelés";
    case ReadinessMonitor::Catalyst: return "Katalizátor";
    case ReadinessMonitor::HeatedCatalyst: return "Fűtött katalizátor";
    case ReadinessMonitor::EvaporativeSystem: return "Üzemanyaggőz-visszatartó rendszer";
    case ReadinessMonitor::SecondaryAir: return "Szekunder levegő";
    case ReadinessMonitor::AcRefrigerant: return "Klíma hűtőközeg";
    case ReadinessMonitor::OxygenSensor: return "Lambda szonda";
    case ReadinessMonitor::OxygenSensorHeater: return "Lambda szonda fűtés";
    case ReadinessMonitor::NmhcCatalyst: return "NMHC katalizátor";
    case ReadinessMonitor::NoxScr: return "NOx utókezelés (SCR)";
    case ReadinessMonitor::BoostPressure: return "Töltőnyomás";
    case ReadinessMonitor::ExhaustGasSensor: return "Kipufogógáz-érzékelő";
    case ReadinessMonitor::PmFilter: return "Részecskeszűrő";
    case ReadinessMonitor::EgrVvt: return "EGR / VVT rendszer";
    }
    return "";
}

// The status's stable English name in JSON: "complete", "incomplete", "unsupported".
constexpr std::string_view statusId(MonitorStatus status) {
    switch (status) {
    case MonitorStatus::Complete: return "complete";
    case MonitorStatus::Incomplete: return "incomplete";
    case MonitorStatus::Unsupported: break;
    }
    return "unsupported";
}

// The status as the readiness table shows it, UTF-8.
constexpr std::string_view statusLabel(MonitorStatus status) {
    switch (status) {
    case MonitorStatus::Complete: return "kész";
    case MonitorStatus::Incomplete: return "nem kész";
    case MonitorStatus::Unsupported: break;
    }
    return "nem támogatott";
}

}  // namespace readiness
}  // namespace kvx
