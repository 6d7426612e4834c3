/*
 * Runs one whole acquisition and measures whether anything was lost. The reader thread takes
 * packets from the logger, the converter target puts them into a local SampleStore, and after the
 * shutdown the stored samples are followed channel by channel. Losses are also counted as
 * differences of running counters taken before and after. The check at the end turns these figures
 * into test expectations.
 */
#include "SequenceAcquisition.h"

#include "HalfRingBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/SampleStore.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "platform/MemoryStatus.h"
#include "platform/Semaphore.h"
#include "platform/WorkerEvents.h"
#include "simulator/SimulatedLogger.h"
#include "simulator/Waveform.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx::test {
namespace {

// At 0.2 V/div the store keeps a raw reading r as r + 6144.
constexpr int kStoredZero = 6144;

// Samples are interleaved, so position k belongs to channel k % n. The previous reading is kept
// across blocks, which makes a gap at a block border count too. A gap goes unnoticed only if it is
// a multiple of the modulus long.
std::size_t sequenceBreaks(SampleStore& store) {
    SemaphoreGuard lock(store.bufferLock(), kWaitForever);
    const auto n = static_cast<std::size_t>(store.channelCount());
    const int modulus = static_cast<int>(sim::kSequenceModulus);
    std::vector<int> previous(n, -1);
    std::size_t breaks = 0;
    for (std::uint32_t i = store.oldestIndex(); i != store.writeIndex(); i = (i + 1) & kRingMask) {
        const SampleBlock& block = store.block(i);
        for (std::size_t k = 0; k < block.samples.size(); ++k) {
            const std::size_t channel = k % n;
            const int reading = block.samples[k] - kStoredZero;
            // After 508 the next reading must be 0, stored as 6144. The value -1 means that the
            // channel has no reading yet, so its first sample is not checked.
            if (previous[channel] >= 0 && reading != (previous[channel] + 1) % modulus) ++breaks;
            previous[channel] = reading;
        }
    }
    return breaks;
}

}  // namespace

// The number of blocks must stay within the 16383 that the ring can hold, or the wait below can
// only time out. If the pipes do not open, the default result with arrived false comes back.
SequenceAcquisition runSequenceAcquisition(UsbBackend& backend, sim::SimulatedLogger& logger, std::size_t blocks) {
    SequenceAcquisition result;
    ScriptedPrompts prompts;
    WorkerEvents events;  // every event ignored
    FixedMemoryStatus memory(kRingBytes + 1);
    SampleStore store(memory, prompts, events);
    HalfRingBackend throttled(backend);
    DeviceLink link(throttled, prompts);
    if (link.openPipes() != DeviceLink::kOpened) return result;
    CommandProtocol protocol(link, prompts);
    store.setChannelCount(logger.channelCount());
    // The converter scales by the ranges last read from or sent to the logger.
    for (int k = 0; k < 8; ++k) store.decoderRanges().setRangeCode(k, logger::kRangeCode02V);

    std::atomic<bool> repaintRequested{false};
    StoreConvertTarget target(store, repaintRequested);
    ReaderThreadParams params;
    params.deviceLink = &link;
    params.convertTarget = &target;
    params.prompts = &prompts;
    PacketRing& ring = PacketRing::program();
    // The packet ring is shared by the whole program and its counters run on from earlier tests,
    // so only the increase belongs to this run.
    const std::uint64_t droppedBefore = ring.droppedPackets();
    const std::uint64_t incompleteBefore = ring.incompletePackets();
    const std::uint64_t lostBefore = logger.packetsLost();
    const std::uint64_t splitBefore = logger.packetsSplit();
    // The thread works with these locals, so nothing may return before the join below.
    std::thread reader = startReaderThread(params);

    (void)protocol.startStopStream(true);
    resumeReader(params);
    // The converter appends in batches; the store is polled as a pane's timer would.
    test::waitUntil([&] { return store.heldBlocks() >= blocks; }, std::chrono::seconds(90));
    // Asked again because the wait may have ended by time-out. Even then the shutdown must run.
    result.arrived = store.heldBlocks() >= blocks;
    // Counted before the STOP: from there on nobody reads, and the FIFO overflows.
    result.lostInLogger = logger.packetsLost() - lostBefore;
    pauseReader(params);
    // STOP is sent after waiting for the reader to settle, so that the command does not meet a
    // DATA read still in progress.
    test::waitUntil([&] { return readerSettled(params); });
    (void)protocol.startStopStream(false);
    signalReaderStop(params);
    (void)params.terminatedEvent.wait(kWaitForever);
    reader.join();

    // Both threads' work is over here. The count can exceed the number asked for, as blocks arrive
    // in batches.
    result.blocks = store.heldBlocks();
    result.breaks = sequenceBreaks(store);
    result.incomplete = ring.incompletePackets() - incompleteBefore;
    result.dropped = ring.droppedPackets() - droppedBefore;
    result.split = logger.packetsSplit() - splitBefore;
    result.messages = prompts.messageTexts();
    return result;
}

void expectWholeSplitRun(const SequenceAcquisition& run, const char* over, std::uint32_t k,
                         std::uint64_t splitsExpected) {
    std::printf("%s k=%u blocks=%zu split=%llu breaks=%zu incomplete=%llu lost=%llu\n", over, k, run.blocks,
                static_cast<unsigned long long>(run.split), run.breaks,
                static_cast<unsigned long long>(run.incomplete), static_cast<unsigned long long>(run.lostInLogger));
    // The remaining figures mean little for a run that never filled up, so this one ends the
    // check.
    ASSERT_TRUE(run.arrived) << run.blocks << " blocks";
    // For 4185 packets split every 50 the callers expect 4185 / 50 - 1 = 82 as a minimum, since
    // more packets than asked for may have passed.
    EXPECT_GE(run.split, splitsExpected);
    EXPECT_EQ(run.breaks, 0u);
    EXPECT_EQ(run.lostInLogger, 0u);
    EXPECT_EQ(run.dropped, 0u);
    EXPECT_LE(run.incomplete, 1u);  // at most the one the STOP cut short
    EXPECT_TRUE(run.messages.empty());
}

}  // namespace kvx::test
