#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "simulator/ObdInterpreter.h"

namespace kvx::sim {

// A small stand-in for the ELM327: echo, a handful of AT commands ("OK"),
// Mode 01 answers of an idling engine, empty trouble-code lists, "?" for
// anything else. Output lines end with CR LF; every request ends with ">".
class MinimalObdInterpreter final : public ObdInterpreter {
public:
    void receive(std::string_view bytes, double seconds, InterpreterOutput& out) override;
    void poll(std::uint8_t pid, double seconds, InterpreterOutput& out) override;
    void reset() override;

private:
    void execute(std::string_view request, double seconds, InterpreterOutput& out);
    void executeAt(std::string_view command, InterpreterOutput& out);
    void answerMode01(std::uint8_t pid, double seconds, InterpreterOutput& out);

    static constexpr std::size_t kLineMax = 128;
    std::array<char, kLineMax> mLine{};
    std::size_t mLineLength = 0;
    bool mEcho = true;
    bool mBusSearched = false;  // "SEARCHING..." is shown before the first answer from the vehicle
};

}  // namespace kvx::sim
