#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvx::sim {

// Habits of real interpreters that a program must survive; all off by default.
struct InterpreterQuirks {
    bool busInitError = false;  // every vehicle request fails with "BUS INIT: ...ERROR"
    bool stopped = false;       // every vehicle request is answered "STOPPED"
    bool doublePrompt = false;  // ">>" where one prompt belongs
    bool echoOff = false;       // echo is off at power-up and after ATZ / ATD / ATWS
    bool lowerCaseHex = false;  // answer bytes in lower case ("41 0c 0d 48")
    int strayByte = -1;         // 0..255: this byte comes right before every prompt
    double answerDelay = 0.0;   // seconds between the echo and the rest of a vehicle answer
    bool noAnswer = false;      // vehicle requests are echoed and then never answered
};

// The interpreter's settings at power-up and after ATZ / ATWS / ATD, as
// another maker's adapter may choose them (ATE, ATL, ATH, ATS).
struct ElmPowerUpFormat {
    bool echo = true;
    bool linefeeds = true;
    bool headers = false;
    bool spaces = true;
    bool operator==(const ElmPowerUpFormat&) const = default;
};

enum class Ignition { Off, On, Running };

// A control unit beside the engine's that answers on the same bus (a
// transmission, for example): its own PIDs, codes and MIL; its live values
// are the engine's.
struct ScenarioEcu {
    std::vector<std::uint8_t> pids;
    std::vector<std::uint16_t> storedCodes;
    std::vector<std::uint16_t> pendingCodes;
    std::vector<std::uint16_t> permanentCodes;
    bool mil = false;
};

// The snapshot stored with a code (Mode 02 frame 0): the code (0: none) and
// Mode 01 PIDs with a value each, in the catalogue's units, in PID order.
struct ScenarioFreezeFrame {
    std::uint16_t code = 0;
    std::vector<std::pair<std::uint8_t, double>> values;
};

// The readiness monitors' state as a scenario gives it, in the monitor bits of
// ReadinessNames.h; every other monitor of the engine's kind is complete.
struct ScenarioReadiness {
    bool given = false;  // otherwise the warm-up decides (catalyst and O2 heater while cold)
    std::uint16_t incomplete = 0;
    std::uint16_t unsupported = 0;
};

// The PIDs a car supports unless its scenario lists them: status, fuel system,
// load, coolant, trims, MAP, rpm, speed, advance, intake air, air flow,
// throttle, the O2 sensors, OBD type, distance with MIL on, fuel level, baro.
std::vector<std::uint8_t> defaultVehiclePids();

// The car at the other end of the interpreter: its bus, what it supports, its
// trouble codes and how its live values move.
struct ScenarioVehicle {
    Ignition ignition = Ignition::Running;
    int protocol = 6;  // the car's bus, numbered as in ATSP: 1..9
    // Supported Mode 01 PIDs (0x01..0x3F except 0x20); the masks of PIDs 00
    // and 20 follow from them.
    std::vector<std::uint8_t> pids = defaultVehiclePids();
    std::vector<std::uint16_t> storedCodes;   // the two code bytes, first byte high
    std::vector<std::uint16_t> pendingCodes;
    std::vector<std::uint16_t> permanentCodes;  // Mode 0A; a clear leaves them
    bool mil = false;
    // Mode 09 of the engine's unit: empty answers "NO DATA".
    std::string vin;
    std::vector<std::string> calibrationIds;  // up to 16 characters each
    std::string ecuName;                      // "ECM-EngineControl": up to 4 characters, "-", up to 15
    ScenarioFreezeFrame freezeFrame;          // the engine's; a clear removes it
    ScenarioReadiness readiness;
    bool compressionIgnition = false;         // PID 01 byte B bit 3 and the kind's monitors
    double idleRpm = 850.0;
    double topSpeed = 0.0;        // km/h at the top of each drive cycle; 0: standing
    double cycleSeconds = 60.0;   // length of one drive cycle
    double coolantStart = 20.0;   // deg C at power-up
    double coolantWarm = 90.0;    // deg C once warm
    double warmUpSeconds = 600.0; // about the time to warm up
    // The battery voltage that ATRV reads; below 0: by the ignition (13.8 V
    // running, 12.3 V on, 12.6 V off).
    double batteryVolts = -1.0;
    InterpreterQuirks quirks;
    ElmPowerUpFormat format;
    // Further control units, answering after the engine's: 7E9, 7EA, ... on
    // CAN 11-bit, 18DAF111, ... on 29-bit, addresses 11, 12, ... elsewhere.
    std::vector<ScenarioEcu> ecus;
};

}  // namespace kvx::sim
