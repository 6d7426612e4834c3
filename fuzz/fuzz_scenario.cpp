// Scenario files are read from wherever the user points the simulation option.
// Any bytes must give either a scenario the simulated logger can run, or an
// error text; never a crash, a hang or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/LoggerContract.h"
#include "simulator/Scenario.h"
#include "simulator/SimulatedLogger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kvx;
    const sim::ScenarioParse parsed = sim::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok) {
        if (parsed.error.empty()) std::abort();
        return 0;
    }
    const sim::Scenario& s = parsed.scenario;
    if (!logger::isValidChannelCount(s.channelCount) || s.serialNumber.size() > logger::kSerialNumberTextLength)
        std::abort();
    for (const sim::ScenarioChannel& c : s.channels)
        if (logger::voltsPerDivOfRangeCode(c.rangeCode) == 0.0) std::abort();

    // Run it: one packet of every channel's signal.
    sim::SimulatedLogger device(s);
    device.setUnpaced(true);
    const std::uint8_t start[] = {logger::kCmdStream, 1};
    device.hostWrite(logger::endpointNumber(logger::Pipe::Cmd), start, sizeof start, 0);
    static std::uint8_t packet[logger::kPacketSize];
    const sim::HostResult r =
        device.hostRead(logger::endpointNumber(logger::Pipe::Data), packet, sizeof packet, 0);
    if (!r.ok() || r.bytes != logger::kPacketSize) std::abort();
    return 0;
}
