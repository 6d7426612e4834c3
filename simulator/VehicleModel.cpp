/*
 * Answers Mode 01 requests from a simulated car whose live values are computed from the time
 * passed in, with no state stepped between requests. mode01() checks the PID and unit, then either
 * packs a supported-PID mask or has engineAt() work out the engine's state and fill() encode it.
 * setVehicle() must load a scenario first to give the units their PIDs and codes; clearCodes()
 * then changes only those working copies and a flag that readinessBytes() reads.
 */
#include "simulator/VehicleModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "simulator/ReadinessNames.h"

namespace kvx::sim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::uint8_t kLastPid = 0x3F;
constexpr std::uint8_t kCycleMonitorsPid = 0x41;

// Data bytes of each Mode 01 PID 00..3F.
constexpr std::array<std::uint8_t, kLastPid + 1> kDataBytes = {
    4, 4, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1,  // 00..0F
    2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2,  // 10..1F
    4, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1,  // 20..2F
    1, 2, 2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2,  // 30..3F
};

// Clamping comes before the narrowing cast, so an out-of-range value sticks at the limit instead
// of wrapping: 300 gives 255, not 44.
std::uint8_t u8(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }
std::uint16_t u16(double v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0))); }

void put16(std::uint8_t* data, std::uint16_t value) {
    data[0] = static_cast<std::uint8_t>(value >> 8);
    data[1] = static_cast<std::uint8_t>(value);
}

// The engine's state at one moment.
struct Engine {
    double rpm = 0, speed = 0, throttle = 0, load = 0, coolant = 0, lambdaVolts = 0, shortTrim = 0, longTrim = 0;
    double seconds = 0;
    bool running = false;
};

// Depends only on the scenario and `t`, so equal times give equal values. With the engine not
// running, rpm, speed and load stay 0 and the coolant stays at its start value.
Engine engineAt(const ScenarioVehicle& v, double t) {
    Engine e;
    e.seconds = t;
    e.running = v.ignition == Ignition::Running;
    if (!e.running) {
        e.coolant = v.coolantStart;
        e.longTrim = 2.3;
        return e;
    }
    const double phase = v.cycleSeconds > 0.0 ? std::fmod(t, v.cycleSeconds) / v.cycleSeconds : 0.0;
    // The squared half sine starts and ends each cycle at standstill without a jump. With a 60 s
    // cycle and a top speed of 100, t = 15 gives phase 0.25 and speed 50; t = 30 gives 100. A
    // cycle length of 0 keeps the phase at 0, so the car stands.
    const double bump = std::sin(std::numbers::pi * phase);
    e.speed = v.topSpeed * bump * bump;
    e.rpm = v.idleRpm + 18.0 * std::sin(kTwoPi * 0.4 * t) + 28.0 * e.speed;
    e.throttle = 12.0 + 2.0 * std::sin(kTwoPi * 0.2 * t) + 0.9 * e.speed;
    e.load = 19.0 + 1.5 * std::sin(t) + 0.6 * e.speed;
    // Exponential approach that has covered about 95 % of the rise at warmUpSeconds: from 20 to 90
    // degrees it reads about 86.5 then. The zero check avoids a division by zero and means warm
    // from the start.
    e.coolant = v.warmUpSeconds > 0.0
                    ? v.coolantWarm - (v.coolantWarm - v.coolantStart) * std::exp(-3.0 * t / v.warmUpSeconds)
                    : v.coolantWarm;
    e.lambdaVolts = 0.42 + 0.30 * std::sin(kTwoPi * 1.2 * t);
    // Same frequency as the lambda voltage but opposite sign, so fuel is trimmed down while the
    // sensor reads high.
    e.shortTrim = -3.0 * std::sin(kTwoPi * 1.2 * t);
    e.longTrim = 2.3 + 0.8 * std::sin(kTwoPi * t / 120.0);
    return e;
}

// 128 stands for 0 %, one step for 0.78125 %: a trim of 2.3 % becomes 130.9 and is sent as 131.
std::uint8_t trimByte(double percent) { return u8(percent / 0.78125 + 128.0); }

// Relies on the caller having zeroed `d`: a PID with no case here is answered with zeros. The live
// values in `e` are the same for every unit; `unit` selects only codes and MIL.
void fill(std::uint8_t pid, const Engine& e, const VehicleModel& model, std::size_t unit, std::uint8_t* d) {
    const double lambda = e.running ? 1.0 + 0.03 * std::sin(kTwoPi * 1.2 * e.seconds) : 1.0;
    switch (pid) {
    case 0x01: {
        // The count shares its byte with the MIL in bit 7, so it is capped at 127 to keep a long
        // list from switching the lamp on.
        const std::size_t stored = std::min<std::size_t>(model.storedCodes(unit).size(), 0x7F);
        d[0] = static_cast<std::uint8_t>((model.mil(unit) ? 0x80 : 0x00) | stored);
        if (model.readinessBytes(d + 1)) return;
        d[1] = 0x07;  // spark ignition; misfire, fuel and component monitors, all complete
        d[2] = 0x65;
        d[3] = e.running && e.coolant < 60.0 ? 0x21 : 0x00;  // catalyst and O2 heater not yet done when cold
        return;
    }
    case 0x41:
        // This drive cycle: as since the clear, without MIL and count.
        d[0] = 0;
        if (model.readinessBytes(d + 1)) return;
        d[1] = 0x07;
        d[2] = 0x65;
        d[3] = e.running && e.coolant < 60.0 ? 0x21 : 0x00;
        return;
    case 0x03: d[0] = e.running ? (e.coolant < 40.0 ? 1 : 2) : 0; return;
    case 0x04: d[0] = u8(e.load * 255.0 / 100.0); return;
    case 0x05: d[0] = u8(e.coolant + 40.0); return;
    case 0x06: case 0x08: d[0] = trimByte(e.shortTrim); return;
    case 0x07: case 0x09: d[0] = trimByte(e.longTrim); return;
    case 0x0A: d[0] = 100; return;  // 300 kPa
    case 0x0B: d[0] = u8(e.running ? 32.0 + 0.8 * e.speed : 101.0); return;
    // Quarter-rpm steps: 850 rpm becomes 3400, sent as 0D 48.
    case 0x0C: put16(d, u16(e.rpm * 4.0)); return;
    case 0x0D: d[0] = u8(e.speed); return;
    case 0x0E: d[0] = u8((e.running ? 10.0 + 0.25 * e.speed : 0.0) * 2.0 + 128.0); return;
    case 0x0F: d[0] = 25 + 40; return;
    case 0x10: put16(d, u16((e.rpm / 850.0 * 2.5 + 0.3 * e.speed) * 100.0)); return;
    case 0x11: d[0] = u8(e.throttle * 255.0 / 100.0); return;
    case 0x12: d[0] = 4; return;
    case 0x13: case 0x1D: d[0] = 0x03; return;
    case 0x14: d[0] = u8(e.lambdaVolts / 0.005); d[1] = trimByte(e.shortTrim); return;
    case 0x1C: d[0] = 6; return;  // EOBD
    case 0x1F: put16(d, u16(e.running ? e.seconds : 0.0)); return;
    case 0x21: put16(d, model.mil(unit) ? 37 : 0); return;
    case 0x22: put16(d, u16(300.0 / 0.079)); return;
    case 0x23: put16(d, 400); return;
    case 0x2F: d[0] = u8(62.0 * 255.0 / 100.0); return;
    case 0x31: put16(d, 1520); return;
    case 0x33: d[0] = 101; return;
    default: break;
    }
    if (pid >= 0x15 && pid <= 0x1B) {  // sensors behind the catalyst: steady, not used for trim
        d[0] = u8(e.running ? 0.70 / 0.005 : 0.0);
        d[1] = 0xFF;
    } else if (pid >= 0x24 && pid <= 0x2B) {
        put16(d, u16(lambda / 0.0000305));
        put16(d + 2, u16(2.5 / 0.000122));
    } else if (pid >= 0x34 && pid <= 0x3B) {
        put16(d, u16(lambda / 0.0000305));
        // 32768 is zero current, so the value can swing both ways: lambda 1.03 gives 32768 + 76.8,
        // sent as 32845.
        put16(d + 2, u16(32768.0 + (lambda - 1.0) * 10.0 / 0.00390625));
    } else if (pid >= 0x3C && pid <= 0x3F) {
        put16(d, u16((e.running ? 550.0 : 25.0) * 10.0 + 400.0));  // catalyst temperature
    }
}

}  // namespace

void VehicleModel::setVehicle(const ScenarioVehicle& vehicle) {
    mVehicle = vehicle;
    // Unit 0 must be the engine's, since the default arguments and the PID 41 rule count on it;
    // the further units follow in scenario order. The lists are copied, so a later clear leaves
    // mVehicle's codes intact and setting the vehicle again restores them.
    mUnits.clear();
    mUnits.push_back(Unit{vehicle.pids, vehicle.storedCodes, vehicle.pendingCodes, vehicle.permanentCodes, vehicle.mil});
    for (const ScenarioEcu& ecu : vehicle.ecus)
        mUnits.push_back(Unit{ecu.pids, ecu.storedCodes, ecu.pendingCodes, ecu.permanentCodes, ecu.mil});
    mFreezeFrame = vehicle.freezeFrame;
    mMonitorsCleared = false;
}

bool VehicleModel::readinessBytes(std::uint8_t* bcd) const {
    // A clear restarts the monitors that run once a drive cycle; misfire, fuel
    // system and components are watched all the time and stay complete.
    constexpr unsigned kNonContinuous = 0xFF00u;
    const ScenarioReadiness& r = mVehicle.readiness;
    if (!r.given) return false;
    const bool compression = mVehicle.compressionIgnition;
    const auto supported = static_cast<std::uint16_t>(readinessBits(compression) & ~r.unsupported);
    // Masked with `supported` so that a monitor the car lacks is not reported as incomplete. After
    // a clear the scenario's own incomplete list no longer counts.
    const auto incomplete = static_cast<std::uint16_t>(supported & (mMonitorsCleared ? kNonContinuous : r.incomplete));
    // The low three monitors share this byte, support in bits 0 to 2 and incompleteness in bits 4
    // to 6. With spark ignition, supported 0x6507 and incomplete 0x2101 give 17 65 21.
    bcd[0] = static_cast<std::uint8_t>((compression ? 0x08u : 0u) | (supported & 0x07u) | (incomplete & 0x07u) << 4);
    bcd[1] = static_cast<std::uint8_t>(supported >> 8);
    bcd[2] = static_cast<std::uint8_t>(incomplete >> 8);
    return true;
}

// Permanent codes are left alone. The monitors stay cleared until the next setVehicle(), as
// nothing here completes them again over time.
void VehicleModel::clearCodes() {
    for (Unit& unit : mUnits) {
        unit.stored.clear();
        unit.pending.clear();
        unit.mil = false;
    }
    mFreezeFrame = ScenarioFreezeFrame{};
    mMonitorsCleared = true;
}

// Indexes mUnits without a range check, so callers must pass a valid unit.
bool VehicleModel::supports(std::uint8_t pid, std::size_t unit) const {
    if (pid == 0x00) return true;
    // The monitors of this drive cycle: the engine's, whatever its list says.
    if (pid == kCycleMonitorsPid) return unit == 0;
    // Follows from the list: PID 20 is answered when bit 0 of the first mask is set, that is, when
    // the unit lists 20 itself or anything above it.
    if (pid == 0x20) return (supportedMask(0x00, unit) & 1u) != 0;
    const std::vector<std::uint8_t>& pids = mUnits[unit].pids;
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// PID base + 1 lands in the top bit: with base 00, PID 0C sets bit 20. Listing a PID twice changes
// nothing, and PIDs at or below the base are skipped.
std::uint32_t VehicleModel::supportedMask(std::uint8_t base, std::size_t unit) const {
    std::uint32_t mask = 0;
    const std::vector<std::uint8_t>& pids = mUnits[unit].pids;
    for (std::uint8_t pid : pids)
        if (pid > base && pid <= base + 32) mask |= 1u << (32 - (pid - base));
    // The last bit announces the next mask when anything lies beyond it.
    for (std::uint8_t pid : pids)
        if (pid > base + 32) mask |= 1u;
    return mask;
}

std::size_t VehicleModel::mode01(std::uint8_t pid, double seconds, std::uint8_t* data, std::size_t unit) const {
    // The unit's range is tested before supports(), which would otherwise index past the units.
    if ((pid > kLastPid && pid != kCycleMonitorsPid) || unit >= mUnits.size() || !supports(pid, unit)) return 0;
    // PID 41 gets its length here because it lies beyond the end of the table.
    const std::size_t count = pid == kCycleMonitorsPid ? 4 : kDataBytes[pid];
    // Clears all kMaxData bytes whatever the PID's length, so `data` must have room for four even
    // when one is returned.
    std::fill(data, data + kMaxData, std::uint8_t{0});
    if (pid == 0x00 || pid == 0x20) {
        const std::uint32_t mask = supportedMask(pid, unit);
        for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(mask >> (24 - 8 * i));
        return count;
    }
    fill(pid, engineAt(mVehicle, seconds), *this, unit, data);
    return count;
}

}  // namespace kvx::sim
