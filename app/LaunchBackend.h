#pragma once

#include <memory>
#include <string>

#include "app/LaunchOptions.h"
#include "device/UsbBackend.h"

namespace kvx {

namespace sim {
class SimulatedBackend;
}

// The USB library the launch options ask for: libusb, or the simulated logger
// with the built-in scenario or a scenario file's.
struct LaunchBackend {
    std::unique_ptr<UsbBackend> backend;  // null when the scenario file is not usable
    sim::SimulatedBackend* simulated = nullptr;  // the same object when simulating
    std::string error;                    // why there is no backend: one line naming the file
    bool ok() const { return backend != nullptr; }
};

// A scenario file that cannot be used gives no backend at all: the program and
// the command-line tool report it and end, instead of going on with the
// built-in scenario the user did not ask for.
LaunchBackend makeLaunchBackend(const LaunchOptions& options);

}  // namespace kvx
