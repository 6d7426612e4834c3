#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "simulator/ScenarioReader.h"
#include "simulator/VehicleScenario.h"

namespace kvx::sim {

// The most trouble codes a scenario may give in each list.
constexpr std::size_t kMaxScenarioCodes = 32;

// Reads the "vehicle" object of a scenario (fields in simulator/README.md).
void readVehicle(ScenarioReader& r, const nlohmann::json& json, const std::string& path, ScenarioVehicle& vehicle);

}  // namespace kvx::sim
