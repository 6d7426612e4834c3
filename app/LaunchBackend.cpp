/*
 * Turns the launch options into a USB backend, reporting an unusable scenario through the error
 * text and a null backend.
 */
#include "app/LaunchBackend.h"

#include "device/LibusbBackend.h"
#include "simulator/SimulatedBackend.h"

namespace kvx {

LaunchBackend makeLaunchBackend(const LaunchOptions& options) {
    LaunchBackend result;
    if (!options.simulate) {
        result.backend = std::make_unique<LibusbBackend>();
        return result;
    }
    std::string error;
    std::unique_ptr<sim::SimulatedBackend> simulated = sim::SimulatedBackend::create(options.scenarioPath, error);
    if (!simulated) {
        result.error = "scenario file '" + options.scenarioPath + "': " + error;
        return result;
    }
    // Taken before the move, which empties the local pointer; it does not own the object and is
    // valid only while the backend lives.
    result.simulated = simulated.get();
    result.backend = std::move(simulated);
    return result;
}

}  // namespace kvx
