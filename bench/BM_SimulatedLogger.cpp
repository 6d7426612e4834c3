// How fast the simulated logger produces DATA packets when unpaced: the bound
// on end-to-end tests and decoder benchmarks that read from it.
#include <benchmark/benchmark.h>

#include <vector>

#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"

namespace {

using namespace kvx;

// Allocation, setup and the start command stay outside the timed loop, so an iteration measures
// one hostRead() of up to a full packet. The scenario is all that differs between the two
// benchmarks.
void readPackets(benchmark::State& state, const sim::Scenario& scenario) {
    sim::SimulatedLogger device(scenario);
    device.setUnpaced(true);
    // The same two bytes that CommandProtocol::startStopStream(true) sends, written here directly
    // to the simulated device without a DeviceLink.
    const std::uint8_t start[] = {logger::kCmdStream, 1};
    device.hostWrite(logger::endpointNumber(logger::Pipe::Cmd), start, sizeof start, 0);
    std::vector<std::uint8_t> packet(logger::kPacketSize);
    for (auto _ : state) {
        const auto r = device.hostRead(logger::endpointNumber(logger::Pipe::Data), packet.data(),
                                       logger::kPacketSize, 0);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(packet.data());
    }
    // Items are samples, not packets: each iteration adds kSamplesPerPacket to the rate.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * logger::kSamplesPerPacket));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logger::kPacketSize));
}

void BM_SimulatedLogger_BenchCarPacket(benchmark::State& state) { readPackets(state, sim::Scenario::benchCar()); }
void BM_SimulatedLogger_SequencePacket(benchmark::State& state) { readPackets(state, sim::Scenario::sequence()); }

}  // namespace

BENCHMARK(BM_SimulatedLogger_BenchCarPacket);
BENCHMARK(BM_SimulatedLogger_SequencePacket);
