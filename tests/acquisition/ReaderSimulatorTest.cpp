/*
 * Runs the reader thread against a simulated logger and proves that a long counting stream comes
 * out as converted blocks without a gap. Packets pass from the simulator through HalfRingBackend
 * and DeviceLink to the reader, and reach SequenceTarget as sample blocks. The target checks each
 * block against the count it carried over from the one before and publishes totals under a mutex,
 * which the test thread waits on. The stream is started before the reader is resumed, and the
 * threads are stopped before the results are judged.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "HalfRingBackend.h"
#include "acquisition/ConvertTarget.h"
#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "platform/Event.h"
#include "support/ScriptedPrompts.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/Waveform.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

// Follows the "sequence" stream as it arrives: each channel's first and last
// raw reading of every block must continue the channel's count from the block
// before, starting from 0 at the first packet of the stream.
class SequenceTarget final : public ConvertTarget {
public:
    explicit SequenceTarget(int channels) : mChannels(channels) {}

    PacketScaling packetScaling() override {
        PacketScaling scaling;  // 0.2 V/div: a reading r is stored as r + 6144
        scaling.channelCount = mChannels;
        return scaling;
    }
    void appendBlock(const SampleBlock& block) override {
        const auto n = static_cast<std::size_t>(mChannels);
        const int perChannel = static_cast<int>(block.samples.size() / n);
        const int modulus = static_cast<int>(sim::kSequenceModulus);
        std::size_t breaks = 0;
        // Samples are interleaved by channel, so the first n entries are each channel's first
        // reading and the last n its last. With 3584 samples and 4 channels that is 896 per
        // channel, and the last group starts at 3580.
        for (std::size_t channel = 0; channel < n; ++channel) {
            const int first = block.samples[channel] - 6144;
            const int last = block.samples[block.samples.size() - n + channel] - 6144;
            if (first != mNext[channel] || last != (first + perChannel - 1) % modulus) ++breaks;
            // The expectation is taken from what arrived, so one gap counts as one break instead
            // of spoiling the later blocks too.
            mNext[channel] = (last + 1) % modulus;
        }
        std::lock_guard lock(mMutex);
        mBreaks += breaks;
        ++mBlocks;
        mChanged.notify_all();
    }
    void requestRepaint() override {}

    // Returns false on time-out. The predicate tests the running total, so blocks that came before
    // the call count as well.
    bool waitForBlocks(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return mBlocks >= count; });
    }
    std::size_t blocks() const {
        std::lock_guard lock(mMutex);
        return mBlocks;
    }
    std::size_t breaks() const {
        std::lock_guard lock(mMutex);
        return mBreaks;
    }

private:
    const int mChannels;
    std::array<int, logger::kMaxChannels> mNext{};  // converter thread only
    mutable std::mutex mMutex;                      // guards the counts below
    std::condition_variable mChanged;
    std::size_t mBlocks = 0;
    std::size_t mBreaks = 0;
};

TEST(ReaderWithSimulatedLogger, SequenceStreamOf100000PacketsArrivesCompleteAndInOrder) {
    constexpr std::size_t kPackets = 100'000;
    ScriptedPrompts prompts;
    auto logger = std::make_shared<sim::SimulatedLogger>(sim::Scenario::sequence());
    // At 7168 µs of signal per packet, 100000 packets last about 717 s, far beyond the 180 s limit
    // below if sent in real time.
    logger->setUnpaced(true);
    sim::SimulatedBackend simulated(logger);
    test::HalfRingBackend backend(simulated);
    DeviceLink link(backend, prompts);
    ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
    CommandProtocol protocol(link, prompts);

    SequenceTarget target(logger->channelCount());
    ReaderThreadParams params;
    params.deviceLink = &link;
    params.convertTarget = &target;
    params.prompts = &prompts;
    // The ring belongs to the whole program, so its counter may already hold drops from other
    // tests; the difference is what matters.
    const std::uint64_t droppedBefore = PacketRing::program().droppedPackets();
    std::thread reader = startReaderThread(params);

    ASSERT_TRUE(protocol.startStopStream(true));
    resumeReader(params);
    const bool arrived = target.waitForBlocks(kPackets, 180s);
    pauseReader(params);
    EXPECT_TRUE(protocol.startStopStream(false));
    signalReaderStop(params);
    // join() has no time-out, so the end of the thread is first awaited with a limit.
    ASSERT_EQ(params.terminatedEvent.wait(10000), WaitResult::Signalled);
    reader.join();

    // Checked after the join, because a failed ASSERT leaves the test at once and the thread uses
    // its locals.
    ASSERT_TRUE(arrived) << target.blocks() << " blocks";
    EXPECT_EQ(target.breaks(), 0u);
    EXPECT_EQ(PacketRing::program().droppedPackets() - droppedBefore, 0u);
    EXPECT_EQ(logger->packetsLost(), 0u);
    EXPECT_TRUE(prompts.messageTexts().empty());
}

}  // namespace
}  // namespace kvx
