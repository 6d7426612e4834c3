#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "obd/SerialAdapterChoice.h"

namespace kvx {

// What the command line asked for.
struct LaunchOptions {
    // Run against the simulated logger instead of a USB device.
    bool simulate = false;
    // The scenario file of --simulate=FILE; empty = the built-in scenario.
    std::string scenarioPath;
    // The recording named on the command line, opened as the Open command
    // opens it once the window shows; empty: none.
    std::string openPath;
    // Further files named after it: one recording is shown at a time, so the
    // window tells that these were not opened.
    std::vector<std::string> refusedPaths;
    // --measurements: "Mérések" shown from the start with all eight rows
    // chosen (tools/measure-live measures the live display with them).
    bool measurements = false;
    // --obd-port=PORT[,BAUD]: the OBD panel talks to a standalone ELM327
    // adapter on that port for this run, whatever the settings say.
    std::optional<SerialAdapterChoice> obdPort;
};

struct LaunchParse {
    LaunchOptions options;
    bool ok = true;         // false: `error` says what is wrong
    bool helpWanted = false;
    std::string error;
};

// Parses the program's arguments (without the program name): --simulate,
// --simulate=SCENARIO.json, --measurements, --obd-port=PORT[,BAUD], --help and file names. Qt's own options (-platform NAME, -style=S,
// -reverse, ...) are passed over; QApplication takes them.
LaunchParse parseLaunchOptions(std::span<const std::string_view> args);

// The text printed for --help and after an error.
std::string launchUsage(std::string_view program);

}  // namespace kvx
