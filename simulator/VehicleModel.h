#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "simulator/VehicleScenario.h"

namespace kvx::sim {

// The car's control unit as the interpreter reaches it: which Mode 01 PIDs it
// supports, their live values at a given time, its trouble codes and its MIL.
// The live values follow a standing or driving engine: idle speed wandering
// around the idle rpm, a drive cycle of vehicle speed (with rpm, throttle,
// load and air flow following it), coolant warming up, a switching lambda
// sensor and the fuel trims that follow it.
class VehicleModel {
public:
    static constexpr std::size_t kMaxData = 4;

    // Takes the car as the scenario describes it, codes and MIL included.
    void setVehicle(const ScenarioVehicle& vehicle);
    const ScenarioVehicle& vehicle() const { return mVehicle; }

    // The Mode 01 answer's data bytes for `pid` at `seconds` into `data`;
    // returns their number, 0 when the car does not support the PID. PIDs 00
    // and 20 are the supported-PID masks.
    std::size_t mode01(std::uint8_t pid, double seconds, std::uint8_t* data) const;
    bool supports(std::uint8_t pid) const;
    // Bit (32 - n) set for each supported PID base + n, n = 1..32.
    std::uint32_t supportedMask(std::uint8_t base) const;

    std::span<const std::uint16_t> storedCodes() const { return mStored; }
    std::span<const std::uint16_t> pendingCodes() const { return mPending; }
    bool mil() const { return mMil; }
    // Mode 04: codes and MIL cleared.
    void clearCodes();

private:
    ScenarioVehicle mVehicle;
    std::vector<std::uint16_t> mStored;
    std::vector<std::uint16_t> mPending;
    bool mMil = false;
};

}  // namespace kvx::sim
