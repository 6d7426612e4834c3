/*
 * Gathers everything an interpreter puts out in one string, which take() hands over, leaving it
 * empty for the next exchange.
 */
#pragma once

#include <string>
#include <string_view>

#include "simulator/ObdInterpreter.h"

namespace kvx::test {

// Collects an interpreter's output characters.
struct InterpreterOutputText final : sim::InterpreterOutput {
    std::string text;
    void put(std::string_view part) override { text += part; }
    std::string take() { return std::exchange(text, {}); }
};

}  // namespace kvx::test
