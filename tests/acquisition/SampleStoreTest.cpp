/*
 * Checks the block ring of SampleStore: what an append does to the write, oldest and record
 * indices, when a ring exists at all, and who may use the store at once. Most cases share a
 * fixture whose store reports to scripted prompts, and append blocks marked by a tag, so that a
 * slot's content shows which append filled it. The graph model reads the same store, and its time
 * track catches up only when followData is called. Later cases run a reader or a recording thread
 * beside the store, and the last one compares the block index with the slots.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>

#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "platform/MemoryStatus.h"
#include "platform/Semaphore.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "SyntheticBlocks.h"

namespace kvx {
namespace {

// The totals below are multiples of this: 117'433'344 us over 16383 blocks is 7168 us for each
// block.
constexpr std::uint64_t kBlockUs = logger::kPacketDurationUs;

// A block whose first sample carries a tag, so the test can tell blocks apart.
SampleBlock tagged(std::uint16_t tag) {
    // The braces zero every sample and answer slot, so entry 0 really spans 0 to the tag. The
    // other entries keep a minimum above their maximum, the pair that stands for a channel without
    // samples.
    SampleBlock block{};
    block.samples[0] = tag;
    block.minimum.fill(0xFFFF);
    block.maximum.fill(0);
    block.minimum[0] = 0;
    block.maximum[0] = tag;
    return block;
}

// Members are built in declaration order: the store's initialiser uses the three helpers above it,
// and the model's uses the store, so this order must stay.
class SampleStoreTest : public ::testing::Test {
protected:
    // One byte more than the ring needs, the smallest amount with which the store still allocates
    // it.
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>(memory, prompts, sink);
    // The view over the store: its time track follows what the store holds.
    GraphModel model{*store};

    // A failing ASSERT leaves only this helper, not the calling test, which goes on with fewer
    // blocks in the ring. Tags are cut to 16 bits.
    void appendTagged(std::uint32_t count, std::uint32_t firstTag = 0) {
        for (std::uint32_t k = 0; k < count; ++k) ASSERT_TRUE(store->appendBlock(tagged(static_cast<std::uint16_t>(firstTag + k))));
    }
};

TEST_F(SampleStoreTest, StartsEmptyWithOneChannel) {
    ASSERT_TRUE(store->hasRing());
    EXPECT_TRUE(prompts.messageTexts().empty());
    EXPECT_EQ(store->writeIndex(), 0u);
    EXPECT_EQ(store->oldestIndex(), 0u);
    EXPECT_EQ(store->recordIndex(), 0u);
    EXPECT_EQ(store->heldBlocks(), 0u);
    EXPECT_EQ(store->totalAcquiredTime(), 0u);
    EXPECT_EQ(store->samplesPerChannel(), 0u);
    EXPECT_EQ(store->channelCount(), 1);
    EXPECT_FALSE(store->isRecording());
    EXPECT_FALSE(store->fillThreadStarted());
    EXPECT_EQ(store->block(0).samples[100], 0);
    EXPECT_EQ(store->block(kRingMaxHeld).maximum[7], 0);
}

// The comparison is strict: exactly 118'620'160 available bytes is refused and one byte more is
// enough. A refusal shows one message and leaves a store that can still be called.
TEST(SampleStoreMemory, RingIsAllocatedOnlyAboveTheExactThreshold) {
    struct Case {
        std::uint64_t available;
        bool allocated;
    };
    for (const Case c : {Case{118'620'160, false}, Case{118'620'161, true}, Case{0, false},
                         Case{8'000'000'000ull, true}}) {
        SCOPED_TRACE(c.available);
        FixedMemoryStatus memory(c.available);
        ScriptedPrompts prompts;
        test::RecordingEvents sink;
        SampleStore store(memory, prompts, sink);
        EXPECT_EQ(store.hasRing(), c.allocated);
        if (c.allocated) {
            EXPECT_TRUE(prompts.shown().empty());
        } else {
            const auto all = prompts.shown();
            ASSERT_EQ(all.size(), 1u);
            const auto& shown = all[0];
            EXPECT_EQ(shown.text, "Nincs elég memória, nem lehet létrehozni a memória bufert.");
            EXPECT_EQ(shown.icon, MessageIcon::None);
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
            // Without a ring blocks are refused and nothing else changes.
            EXPECT_FALSE(store.appendBlock(tagged(1)));
            EXPECT_EQ(store.writeIndex(), 0u);
            EXPECT_EQ(store.totalAcquiredTime(), 0u);
            // Clearing has to work without a ring too, as there are no slots to zero.
            store.clear();
        }
    }
}

// The ring has 16384 slots but holds at most 16383 blocks, because equal write and oldest indices
// mean an empty ring. The append that would make them equal pushes the oldest index on by one.
TEST_F(SampleStoreTest, RingIsFullAt16383BlocksAndThenDropsTheOldest) {
    appendTagged(16383, 1);
    EXPECT_EQ(store->heldBlocks(), 16383u);
    EXPECT_EQ(store->writeIndex(), 16383u);
    EXPECT_EQ(store->oldestIndex(), 0u);
    EXPECT_EQ(store->totalAcquiredTime(), 117'433'344u);
    model.followData();
    EXPECT_EQ(model.view().timeTrack.dataExtent(), 117'433'344u);
    EXPECT_EQ(store->block(0).samples[0], 1);
    EXPECT_EQ(store->block(16382).samples[0], 16383);

    appendTagged(1, 16384);  // the 16384th block
    // The 16384th block goes into slot 16383, so the write index wraps to 0 and the oldest index
    // moves from 0 to 1. Slot 0 still has its bytes but is no longer held.
    EXPECT_EQ(store->writeIndex(), 0u);
    EXPECT_EQ(store->oldestIndex(), 1u);
    EXPECT_EQ(store->heldBlocks(), 16383u);
    EXPECT_EQ(store->totalAcquiredTime(), 117'433'344u);
    EXPECT_EQ(store->block(16383).samples[0], 16384);
    EXPECT_EQ(store->block(store->oldestIndex()).samples[0], 2);  // block 1 is gone

    // Further blocks keep the newest 16383, wrapping around the slot indices.
    appendTagged(3, 16385);
    // Tags 16385 to 16387 went into slots 0 to 2. The total stays put, since each append now adds
    // one block and drops one.
    EXPECT_EQ(store->writeIndex(), 3u);
    EXPECT_EQ(store->oldestIndex(), 4u);
    EXPECT_EQ(store->block(2).samples[0], 16387);
    EXPECT_EQ(store->totalAcquiredTime(), 117'433'344u);
    EXPECT_EQ(store->samplesPerChannel(), 117'433'344u / 2);
}

// The record index marks the next block to be written to the recording. When the ring is full it
// must not be left behind on a dropped block, and otherwise an append must not touch it.
TEST_F(SampleStoreTest, FullRingDropsTheOldestFromARecordingInProgress) {
    store->setRecording(true);
    appendTagged(16383);
    // While recording the total belongs to the recording thread.
    EXPECT_EQ(store->totalAcquiredTime(), 0u);
    EXPECT_EQ(store->recordIndex(), 0u);

    // The record index sits on the oldest block (nothing written yet): it moves with it.
    appendTagged(1);
    EXPECT_EQ(store->oldestIndex(), 1u);
    EXPECT_EQ(store->recordIndex(), 1u);

    // A record index ahead of the oldest block stays where it is.
    store->setRecordIndex(100);
    appendTagged(5);
    EXPECT_EQ(store->oldestIndex(), 6u);
    EXPECT_EQ(store->recordIndex(), 100u);

    // A record index at the write index (everything written) stays too.
    store->setRecordIndex(store->writeIndex());
    // Here the write index is 5 and the oldest 6. The append fills slot 5 and moves them to 6 and
    // 7, so the unmoved record index now points at the new, unwritten block.
    const std::uint32_t caughtUp = store->writeIndex();
    appendTagged(1);
    EXPECT_EQ(store->recordIndex(), caughtUp);
    EXPECT_EQ(store->totalAcquiredTime(), 0u);
}

// During a recording appends leave the total alone and each addRecordedTime call adds one block's
// duration: three calls give 3 * 7168 = 21504 us.
TEST_F(SampleStoreTest, RecordedTimeMovesTheTotalAndTheTrackAxis) {
    store->setRecording(true);
    appendTagged(3);
    EXPECT_EQ(store->totalAcquiredTime(), 0u);
    for (int k = 0; k < 3; ++k) store->addRecordedTime();
    EXPECT_EQ(store->totalAcquiredTime(), 3 * kBlockUs);
    model.followData();
    EXPECT_EQ(model.view().timeTrack.dataExtent(), 3 * kBlockUs);
    EXPECT_EQ(model.view().timeTrack.axisLength(), 3 * kBlockUs);
}

// The write and oldest indices, the total and the window start go back to zero and the slots are
// zeroed. The unsaved-data flag survives clear() and is dropped only by clearForNewData().
TEST_F(SampleStoreTest, ClearEmptiesTheRingButKeepsTheRecordIndex) {
    appendTagged(10, 1);
    store->setRecordIndex(7);
    store->setWindowStart(5 * kBlockUs);
    store->setUnsavedData(true);
    store->clear();
    EXPECT_EQ(store->writeIndex(), 0u);
    EXPECT_EQ(store->oldestIndex(), 0u);
    EXPECT_EQ(store->recordIndex(), 7u);
    EXPECT_EQ(store->totalAcquiredTime(), 0u);
    EXPECT_EQ(store->windowStart(), 0u);
    EXPECT_EQ(store->block(3).samples[0], 0);  // zeroed
    model.followData();
    EXPECT_EQ(model.view().timeTrack.dataExtent(), 0u);
    // With no data the axis falls back to the length of all 16384 slots, 16384 * 7168 us, one
    // block more than the ring can hold.
    EXPECT_EQ(model.view().timeTrack.axisLength(), 117'440'512u);
    EXPECT_EQ(model.view().timeTrack.position(), 0u);
    EXPECT_TRUE(store->hasUnsavedData());

    store->clearForNewData();
    EXPECT_FALSE(store->hasUnsavedData());
    EXPECT_EQ(store->recordIndex(), 7u);
}

// The lock is a semaphore without an owner, so holding it in this same thread is enough to make
// appendBlock wait until it gives up.
TEST_F(SampleStoreTest, AppendTimesOutWhenTheBufferLockIsHeld) {
    appendTagged(2);
    Semaphore& lock = store->bufferLock();
    ASSERT_EQ(lock.wait(0), WaitResult::Signalled);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(store->appendBlock(tagged(9)));
    const auto waited = std::chrono::steady_clock::now() - started;
    // Only a lower bound is checked, because a busy machine can stretch the wait but not shorten
    // it.
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    const auto shown = prompts.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Időtúllépés: Konvertált memória buffer hozzáférés, adat hozzáadás.");
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    // The block is lost; the ring is unchanged.
    EXPECT_EQ(store->writeIndex(), 2u);
    EXPECT_EQ(store->totalAcquiredTime(), 2 * kBlockUs);
    lock.release();
    EXPECT_TRUE(store->appendBlock(tagged(9)));
    EXPECT_EQ(store->writeIndex(), 3u);
}

// The store takes the extremes as the block brings them. The term s % 7 runs from 0 to 6, so
// channel 1 spans 6410 to 6416, and channel 3 has the top bit set as well, which must survive.
TEST_F(SampleStoreTest, FourChannelBlocksKeepTheirExtremesInTheFirstFourEntries) {
    ASSERT_TRUE(store->setChannelCount(4));
    const SampleBlock block = test::makeBlock(4, [](std::uint32_t s, std::uint32_t c) {
        return static_cast<std::uint16_t>(6400 + 10 * c + (s % 7) + (c == 3 ? 0x8000 : 0));
    });
    ASSERT_TRUE(store->appendBlock(block));
    const SampleBlock& held = store->block(0);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(held.minimum[c], 6400 + 10 * c + (c == 3 ? 0x8000 : 0));
        EXPECT_EQ(held.maximum[c], 6400 + 10 * c + 6 + (c == 3 ? 0x8000 : 0));
    }
    for (std::size_t c = 4; c < 8; ++c) {
        EXPECT_EQ(held.minimum[c], 65535);
        EXPECT_EQ(held.maximum[c], 0);
    }
    EXPECT_EQ(std::memcmp(&held, &block, kSampleBlockBytes), 0);
}

// Three blocks make 21504 us. With 4 channels that is 21504 / (2 * 4) = 2688 samples each.
// Changing the channel count rescales the result without touching the ring.
TEST_F(SampleStoreTest, SamplesPerChannelDividesTheTotalByTwiceTheChannelCount) {
    appendTagged(3);
    for (const auto& [n, expected] : {std::pair{1, 10752u}, {2, 5376u}, {4, 2688u}, {8, 1344u}}) {
        ASSERT_TRUE(store->setChannelCount(n));
        EXPECT_EQ(store->samplesPerChannel(), expected) << n;
    }
}

// A refused count must leave both the store and the selection as they were. An accepted one resets
// the selection to index 0, so it cannot point past the new number of channels.
TEST_F(SampleStoreTest, ChannelCountAcceptsOnlyTheFourModesAndSelectsChannelOne) {
    model.view().selectedChannel = 3;
    EXPECT_FALSE(model.setChannelCount(3));
    EXPECT_FALSE(model.setChannelCount(0));
    EXPECT_EQ(store->channelCount(), 1);
    EXPECT_EQ(model.view().selectedChannel, 3);
    EXPECT_TRUE(model.setChannelCount(8));
    EXPECT_EQ(store->channelCount(), 8);
    EXPECT_EQ(model.view().selectedChannel, 0);
}

TEST_F(SampleStoreTest, ConverterAndReaderSeeTheInvariantsWhileTheRingWraps) {
    std::atomic<bool> done{false};
    std::atomic<int> violations{0};
    std::thread reader([&] {
        while (!done.load()) {
            // All four indices are read under one hold of the lock, since an append between two
            // reads would give a mixed picture. The short time-out lets the loop look at the done
            // flag again.
            SemaphoreGuard lock(store->bufferLock(), 100);
            if (!lock.held()) continue;
            const std::uint32_t held = store->heldBlocks();
            const std::uint32_t record = store->recordIndex();
            const std::uint32_t oldest = store->oldestIndex();
            const std::uint32_t write = store->writeIndex();
            // The distance from the oldest block is taken modulo the ring, which also works after
            // a wrap: record 5 and oldest 6 give 16383, still within a full ring's held count.
            const bool recordInRange = ((record - oldest) & kRingMask) <= held;
            if (held > kRingMaxHeld || !recordInRange || write > kRingMask) ++violations;
        }
    });
    store->setRecording(true);
    appendTagged(20000);
    // This is reached even if an append failed, because the ASSERT returns only from the helper.
    // Without it the reader would never end and join would hang.
    done = true;
    reader.join();
    EXPECT_EQ(violations.load(), 0);
    // 20000 blocks leave the write index at 20000 - 16384 = 3616 and the oldest at 3617, right
    // behind it.
    EXPECT_EQ(store->writeIndex(), 20000u & kRingMask);
    EXPECT_EQ(store->oldestIndex(), (20000u - 16383u) & kRingMask);
}

// The thread body works with the shared parameters: it polls the stop flag and clears both flags
// on its way out, which is why both read false after the stop.
TEST_F(SampleStoreTest, RecordingThreadIsStoppedThroughItsStopFlag) {
    std::atomic<int> passes{0};
    store->startRecordingThread([&](RecordThreadParams& params) {
        params.running = true;
        while (!params.stop.load()) {
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the stand-in thread's pace
        }
        params.running = false;
        params.stop = false;
    });
    while (passes.load() == 0) std::this_thread::yield();
    store->stopRecordingThread();
    EXPECT_FALSE(store->recordThreadParams().running.load());
    EXPECT_FALSE(store->recordThreadParams().stop.load());
    store->stopRecordingThread();  // nothing left to stop

    // A thread that ended by itself (for example after a failed set-up) is simply collected.
    store->startRecordingThread([](RecordThreadParams& params) { params.running = false; });
    store->stopRecordingThread();

    // The store's destruction stops a running thread.
    std::atomic<bool> ended{false};
    store->startRecordingThread([&](RecordThreadParams& params) {
        while (!params.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // its pace
        params.stop = false;
        ended = true;
    });
    // The flag is read straight after the reset, so the destructor must have waited for the body
    // to finish, not merely asked it to stop.
    store.reset();
    EXPECT_TRUE(ended.load());
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// The block index beside the ring says what the slots hold, however they got
// there: appended, overwritten by a full ring, loaded straight into the ring.
TEST(SampleStoreBlockIndex, FollowsAppendsOverwritesLoadsAndClear) {
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    auto store = std::make_unique<SampleStore>(memory, prompts, sink);
    const BlockIndex& index = *store->blockIndex();
    const auto expectSlot = [&](std::uint32_t slot) {
        const SampleBlock& block = store->block(slot);
        EXPECT_EQ(index.extremes[slot].minimum, block.minimum) << slot;
        EXPECT_EQ(index.extremes[slot].maximum, block.maximum) << slot;
        // The block's answers, in slot order without the empty slots, are its stretch of the log.
        std::uint32_t count = 0;
        for (const ObdSlot& obd : block.obd) {
            if (obd.pid == 0) continue;
            // firstAnswer is a running number that is masked only on access to the log, so a
            // slot's answers may lie across the log's end.
            const LoggedAnswer& logged = index.log[(index.firstAnswer[slot] + count) & kAnswerLogMask];
            EXPECT_EQ(logged.slot, slot);
            EXPECT_EQ(logged.answer.pid, obd.pid) << slot;
            EXPECT_EQ(logged.answer.data, obd.data) << slot;
            ++count;
        }
        EXPECT_EQ(index.answerCount[slot], count) << slot;
    };
    // The held blocks' answers follow each other in the log in ring order.
    const auto expectOneStretch = [&] {
        const std::uint32_t w = store->writeIndex();
        // The loop stops at the newest held block, which has no successor to compare with. It
        // needs at least one held block: with equal indices it would walk round the whole ring.
        for (std::uint32_t slot = store->oldestIndex(); ((slot + 1) & kRingMask) != w; slot = (slot + 1) & kRingMask)
            ASSERT_EQ(index.firstAnswer[(slot + 1) & kRingMask], index.firstAnswer[slot] + index.answerCount[slot])
                << slot;
    };
    for (std::uint32_t k = 0; k < kRingSlots + 5; ++k) {  // the last six overwrite the oldest slots
        SampleBlock block = tagged(static_cast<std::uint16_t>(k + 1));
        // Every 15th block gets both answers. Their positions differ by 3 and wrap separately, so
        // the second can stand before the first, and the log has to follow slot order.
        if (k % 3 == 0) block.obd[k % kObdSlotsPerBlock] = ObdSlot{0x0C, {static_cast<std::uint8_t>(k), 1, 2, 3}};
        if (k % 5 == 0) block.obd[(k + 3) % kObdSlotsPerBlock] = ObdSlot{0x0D, {static_cast<std::uint8_t>(k), 4, 5, 6}};
        ASSERT_TRUE(store->appendBlock(block));
    }
    for (std::uint32_t slot : {0u, 1u, 5u, 6u, 100u, kRingMaxHeld}) expectSlot(slot);
    expectOneStretch();
    // Blocks k = 16384 to 16388 land in slots 0 to 4, so slot 3 was last filled by k = 16387,
    // whose tag is 16388.
    EXPECT_EQ(index.extremes[3].maximum[0], kRingSlots + 4);  // written by the second lap

    // A file load writes the ring itself, then sets the held range.
    SampleBlock loaded = tagged(4100);
    loaded.minimum[3] = 17;
    loaded.obd = {};
    for (std::uint32_t slot = 10; slot < 20; ++slot) store->ringData()[slot] = loaded;
    loaded.obd[6] = ObdSlot{0x05, {9, 8, 7, 6}};
    for (std::uint32_t slot = 14; slot < 16; ++slot) store->ringData()[slot] = loaded;
    // The direct writes bypass appendBlock, so the index is compared only after this call. Slots
    // 14 and 15 have one answer each and the other loaded slots none, so firstAnswer grows by 2
    // from slot 14 to slot 16.
    store->setHeldRange(10, 20);
    // Slots 9 and 20 lie just outside the loaded range and must still match their older blocks.
    for (std::uint32_t slot = 9; slot < 21; ++slot) expectSlot(slot);
    expectOneStretch();
    EXPECT_EQ(index.extremes[15].minimum[3], 17);

    store->clear();
    for (std::uint32_t slot : {0u, 3u, 15u, kRingMaxHeld}) {
        expectSlot(slot);
        EXPECT_EQ(index.extremes[slot].maximum[0], 0);
    }
}

}  // namespace
}  // namespace kvx
