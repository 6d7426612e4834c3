#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulator/ElmWriter.h"
#include "simulator/ObdInterpreter.h"
#include "simulator/VehicleModel.h"

namespace kvx::sim {

// A stand-in for the ELM327 v1.5 interpreter inside the logger, on the car
// that the scenario describes: echo, the ">" prompt, the AT commands a
// program uses (Z, WS, D, I, @1, E, L, S, H, CAF, AL, M, AT, ST, SP, TP, PC,
// DP, DPN, RV), the protocol search ("SEARCHING...", "BUS INIT: ...OK",
// "UNABLE TO CONNECT"), Mode 01 live values and masks, Mode 03 / 07 codes
// framed as the car's bus sends them (headers, PCI bytes and checksums as the
// bus has them when ATH1 shows them), Mode 04, "NO DATA" and "?". The
// scenario's power-up format and quirks bend this the way real adapters do.
// No allocation per request.
class Elm327Interpreter final : public ObdInterpreter {
public:
    static constexpr std::string_view kBanner = "ELM327 v1.5";

    Elm327Interpreter();
    explicit Elm327Interpreter(const ScenarioVehicle& vehicle);

    void receive(std::string_view bytes, double seconds, InterpreterOutput& out) override;
    void poll(std::uint8_t pid, double seconds, InterpreterOutput& out) override;
    void reset() override;
    void advance(double seconds, InterpreterOutput& out) override;
    void setVehicle(const ScenarioVehicle& vehicle) override;

    const VehicleModel& vehicle() const { return mModel; }

private:
    class HeldOutput;

    void line(std::string_view request, bool overlong, double seconds, InterpreterOutput& out);
    void executeAt(std::string_view command, ElmWriter& w);
    void vehicleRequest(const std::uint8_t* bytes, std::size_t count, double seconds, ElmWriter& w);
    bool openBus(ElmWriter& w);
    void interrupt(InterpreterOutput& out);
    void defaults();

    static constexpr std::size_t kLineMax = 128;
    static constexpr std::size_t kHeldMax = 1024;

    VehicleModel mModel;
    ElmFormat mFormat;
    bool mEcho = true;
    int mProtocol = 0;         // as set by ATSP / ATTP
    bool mAutomatic = true;    // searching allowed (ATSP 0 or ATSP An)
    int mOpenProtocol = 0;     // the bus in use, 0 while it is closed
    std::array<char, kLineMax> mLine{};
    std::size_t mLineLength = 0;
    // A slow answer waits here until its time.
    std::array<char, kHeldMax> mHeld{};
    std::size_t mHeldLength = 0;
    bool mHolding = false;
    double mHeldUntil = 0.0;
};

}  // namespace kvx::sim
