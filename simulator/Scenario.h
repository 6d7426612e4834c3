#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/LoggerContract.h"
#include "simulator/VehicleScenario.h"
#include "simulator/Waveform.h"

namespace kvx::sim {

// What one simulated input sees, and the range it is set to at power-up.
struct ScenarioChannel {
    std::string name;
    std::uint8_t rangeCode = logger::kRangeCode5V;  // 1..4, as in the "E" command
    std::vector<SignalTerm> terms;                  // summed; empty = 0 V
};

// Everything configurable about the simulated logger: its identity, its
// power-up channel settings and the signals on its eight inputs.
struct Scenario {
    std::string name;
    std::string serialNumber = "KVX-SIM-0001";  // at most 40 characters
    std::uint16_t firmwareVersion = 0x0205;     // high byte, low byte of the version reply
    int channelCount = logger::kMaxChannels;    // power-up channel mode: 1, 2, 4 or 8
    // Packets the logger holds for a host that is late (the real logger: 4). A
    // deeper FIFO lets a test on a loaded machine check the host's data path
    // rather than the scheduler.
    std::size_t fifoPackets = 4;
    // How many times as fast as the real logger the packets come (its pacing;
    // setSpeedFactor): an hour of logger time in six minutes at 10.
    double speedFactor = 1.0;
    std::array<ScenarioChannel, logger::kMaxChannels> channels;
    ScenarioVehicle vehicle;  // the car behind the OBD interpreter

    // A car on a bench: battery with alternator ripple, crank sensor, ignition
    // coil primary, injector, lambda sensor, throttle sweep, test square, slow ramp;
    // behind the interpreter the same engine running, with a stored and a pending code.
    static Scenario benchCar();
    // Every channel carries the "sequence" counter (for continuity checks).
    static Scenario sequence();
};

struct ScenarioParse {
    bool ok = false;
    Scenario scenario;
    std::string error;  // a readable reason when !ok, naming the offending field
};

// Reads a scenario from JSON text (format in simulator/README.md). Never throws.
ScenarioParse parseScenario(std::string_view json);
// Reads a scenario file; a missing or unreadable file is an error like a bad one.
ScenarioParse loadScenarioFile(const std::string& path);

}  // namespace kvx::sim
