#pragma once

#include <cstdint>
#include <string_view>

#include "simulator/VehicleScenario.h"

namespace kvx::sim {

// Where an interpreter writes its output characters (the logger queues them
// for the OBD pipe or for the side channel of the DATA packets).
class InterpreterOutput {
public:
    virtual void put(std::string_view text) = 0;

protected:
    ~InterpreterOutput() = default;
};

// The OBD-II interpreter inside the simulated logger. The logger calls it under
// its own lock, so an implementation needs no locking of its own, must not
// block and must not call back into the logger.
class ObdInterpreter {
public:
    virtual ~ObdInterpreter() = default;

    // Bytes of one request packet from the host. A request ends at its CR; the
    // interpreter then writes its echo, its answer lines (each ending with a
    // line feed) and the prompt ">". `seconds` is the logger's running time.
    virtual void receive(std::string_view bytes, double seconds, InterpreterOutput& out) = 0;

    // The logger's own poll of one data-block PID while the stream runs: the
    // output the interpreter gives for the Mode 01 request of `pid`.
    virtual void poll(std::uint8_t pid, double seconds, InterpreterOutput& out) = 0;

    // Power-up state, after the logger is plugged in again.
    virtual void reset() = 0;

    // The logger's running time has reached `seconds`: output held back until
    // then (a slow answer) is written now. Called before every OBD pipe read.
    virtual void advance(double /*seconds*/, InterpreterOutput& /*out*/) {}

    // The car the logger is plugged into, from the scenario.
    virtual void setVehicle(const ScenarioVehicle& /*vehicle*/) {}
};

}  // namespace kvx::sim
