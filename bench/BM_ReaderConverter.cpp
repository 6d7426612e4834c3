// End-to-end acquisition speed: the unpaced simulated logger (a packet whenever
// the host reads) through DeviceLink, the reader thread, the packet ring and
// the converter thread into the sample store. Reports packets per second as
// they arrive in the store, and the packets lost on the way ("dropped": the
// packet ring overran; "lost_in_logger": the logger's FIFO overran), which
// must both stay 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "acquisition/ConvertTarget.h"
#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/SampleStore.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "platform/Event.h"
#include "platform/MemoryStatus.h"
#include "platform/WorkerEvents.h"
#include "simulator/SimulatedBackend.h"
#include "support/ScriptedPrompts.h"

namespace {

constexpr std::uint64_t kPacketsPerIteration = 1000;

// Counts the blocks on their way into the store. (The store's total time is
// no count of them: it stops growing once the ring is full and the oldest
// block goes for each new one.)
class CountingTarget final : public kvx::ConvertTarget {
public:
    explicit CountingTarget(kvx::ConvertTarget& inner) : mInner(inner) {}
    kvx::PacketScaling packetScaling() override { return mInner.packetScaling(); }
    void appendBlock(const kvx::SampleBlock& block) override {
        mInner.appendBlock(block);
        mBlocks.fetch_add(1, std::memory_order_release);
    }
    void requestRepaint() override { mInner.requestRepaint(); }
    std::uint64_t blocks() const { return mBlocks.load(std::memory_order_acquire); }

private:
    kvx::ConvertTarget& mInner;
    std::atomic<std::uint64_t> mBlocks{0};
};

void BM_ReaderConverter(benchmark::State& state) {
    kvx::FixedMemoryStatus memory(kvx::kRingBytes + 1);
    kvx::ScriptedPrompts prompts;
    kvx::WorkerEvents sink;  // every event ignored
    kvx::SampleStore store(memory, prompts, sink);
    auto logger = std::make_shared<kvx::sim::SimulatedLogger>(kvx::sim::Scenario::sequence());
    logger->setUnpaced(true);
    kvx::sim::SimulatedBackend backend(logger);
    kvx::DeviceLink link(backend, prompts);
    if (link.openPipes() != kvx::DeviceLink::kOpened) {
        state.SkipWithError("the simulated logger did not open");
        return;
    }
    kvx::CommandProtocol protocol(link, prompts);
    store.setChannelCount(logger->channelCount());
    // The store's decoder ranges: 2 V/div on every channel.
    std::atomic<bool> repaintRequested{false};
    kvx::StoreConvertTarget storeTarget(store, repaintRequested);
    CountingTarget target(storeTarget);
    const auto arrived = [&target] { return target.blocks(); };
    kvx::ReaderThreadParams params;
    params.deviceLink = &link;
    params.convertTarget = &target;
    params.prompts = &prompts;
    const std::uint64_t droppedBefore = kvx::PacketRing::program().droppedPackets();
    std::thread reader = kvx::startReaderThread(params);
    protocol.startStopStream(true);
    kvx::resumeReader(params);

    std::uint64_t goal = 0;
    for (auto _ : state) {
        goal += kPacketsPerIteration;
        while (arrived() < goal) std::this_thread::yield();
    }

    kvx::pauseReader(params);
    protocol.startStopStream(false);
    kvx::signalReaderStop(params);
    (void)params.terminatedEvent.wait(kvx::kWaitForever);
    reader.join();

    state.counters["packets/s"] = benchmark::Counter(static_cast<double>(goal), benchmark::Counter::kIsRate);
    state.counters["dropped"] =
        static_cast<double>(kvx::PacketRing::program().droppedPackets() - droppedBefore);
    state.counters["lost_in_logger"] = static_cast<double>(logger->packetsLost());
    state.counters["messages"] = static_cast<double>(prompts.messageTexts().size());
}
BENCHMARK(BM_ReaderConverter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
