#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "simulator/VehicleScenario.h"

namespace kvx::sim {

// The car's control units as the interpreter reaches them (unit 0 the
// engine's, then the scenario's further units): which Mode 01 PIDs each
// supports, their live values at a given time, each unit's trouble codes and
// MIL.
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

    std::size_t unitCount() const { return mUnits.size(); }

    // The Mode 01 answer's data bytes for `pid` at `seconds` into `data`;
    // returns their number, 0 when the unit does not support the PID. PIDs 00
    // and 20 are the supported-PID masks.
    std::size_t mode01(std::uint8_t pid, double seconds, std::uint8_t* data, std::size_t unit = 0) const;
    bool supports(std::uint8_t pid, std::size_t unit = 0) const;
    // Bit (32 - n) set for each supported PID base + n, n = 1..32.
    std::uint32_t supportedMask(std::uint8_t base, std::size_t unit = 0) const;

    std::span<const std::uint16_t> storedCodes(std::size_t unit = 0) const { return mUnits[unit].stored; }
    std::span<const std::uint16_t> pendingCodes(std::size_t unit = 0) const { return mUnits[unit].pending; }
    std::span<const std::uint16_t> permanentCodes(std::size_t unit = 0) const { return mUnits[unit].permanent; }
    // The engine's freeze frame (code 0: none stored).
    const ScenarioFreezeFrame& freezeFrame() const { return mFreezeFrame; }
    // Bytes B, C, D of PID 01 (and 41) by the scenario's readiness: every
    // monitor of the engine's kind supported unless listed unsupported,
    // complete unless listed incomplete; after a clear every supported
    // monitor of bytes C and D is incomplete. False when the scenario gives no readiness.
    bool readinessBytes(std::uint8_t* bcd) const;
    bool mil(std::size_t unit = 0) const { return mUnits[unit].mil; }
    // Mode 04: codes (not the permanent ones), MIL and freeze frame of every
    // unit cleared, the monitors' results forgotten.
    void clearCodes();

private:
    struct Unit {
        std::vector<std::uint8_t> pids;
        std::vector<std::uint16_t> stored;
        std::vector<std::uint16_t> pending;
        std::vector<std::uint16_t> permanent;
        bool mil = false;
    };

    ScenarioVehicle mVehicle;
    std::vector<Unit> mUnits{1};
    ScenarioFreezeFrame mFreezeFrame;
    bool mMonitorsCleared = false;
};

}  // namespace kvx::sim
