#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "acquisition/FillThread.h"
#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Semaphore.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"
#include "SyntheticBlocks.h"

namespace kvx {
namespace {

class FillThreadTest : public ::testing::Test {
protected:
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    std::mt19937 random{7};
};

TEST_F(FillThreadTest, FirstRequestStartsTheThreadAndEveryFillSendsItsPointCount) {
    std::atomic<long> fillLockCount{-1};
    std::atomic<Semaphore*> storeFillLock{nullptr};
    // The fill-done event arrives while the fill still holds its lock.
    test::RecordingEvents recorded([&](const test::RecordingEvents::Note&) {
        if (Semaphore* lock = storeFillLock.load()) fillLockCount = lock->count();
    });
    auto store = std::make_unique<SampleStore>(memory, prompts, recorded);
    GraphModel model(*store);  // the view the fills are asked for (10 ms/div, no layout)
    storeFillLock = &store->fillLock();
    test::feedRandom(*store, 1, 1000, random);
    EXPECT_FALSE(store->fillThreadStarted());

    model.requestFill(kLivePosition, 800);  // 10 ms/div after construction
    EXPECT_TRUE(store->fillThreadStarted());
    ASSERT_TRUE(recorded.waitFor(test::Ev::FillDone, 1, 5000));
    EXPECT_EQ(fillLockCount.load(), 0);
    // The finished points are the shown ones.
    EXPECT_EQ(store->shownPointCount(), 1600u);
    EXPECT_EQ(store->points().channel[0][0].x, 1);  // no layout: plot.left 0
    const FillPointArrays* firstSet = &store->points();

    ASSERT_TRUE(store->setChannelCount(8));
    // The notification came before the fill let go of its lock, and a request
    // meeting the lock held is dropped: wait for the (lowest-priority) thread
    // to release it, however long a loaded machine keeps it from running.
    const Semaphore& fillLock = store->fillLock();
    test::waitUntil([&] { return fillLock.count() != 0; }, std::chrono::seconds(10));
    ASSERT_EQ(fillLock.count(), 1);
    // The pause after a fill ends with the next request: a window for the
    // thread to reach that pause, which announces nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    model.requestFill(kLivePosition, 800);
    ASSERT_TRUE(recorded.waitFor(test::Ev::FillDone, 2, 5000));
    // The second fill wrote the other set of points and handed it over.
    EXPECT_NE(&store->points(), firstSet);
    EXPECT_EQ(store->points().channel[7][1599].x, 800);
    store.reset();  // stops the thread

    const auto notes = recorded.notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].event, test::Ev::FillDone);
    EXPECT_EQ(notes[0].value, 1600u);
    EXPECT_EQ(notes[1].value, 1600u);  // 8 channels at 10 ms/div still fill every column
}

// A request waits at most 50 ms for the fill lock and then gives up without
// asking for a fill, before the fill thread exists and while it runs; the
// thread fills again at the next request that gets the lock.
TEST_F(FillThreadTest, RequestIsDroppedWhileTheFillLockIsBusy) {
    test::RecordingEvents sink;
    SampleStore store(memory, prompts, sink);
    GraphModel model(store);
    Semaphore& lock = store.fillLock();
    const auto requestWithLockHeld = [&] {
        ASSERT_EQ(lock.wait(1000), WaitResult::Signalled);  // the thread lets go of it after a fill
        const auto started = std::chrono::steady_clock::now();
        model.requestFill(kLivePosition, 800);
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_GE(waited, std::chrono::milliseconds(kFillRequestLockTimeoutMs - 5));
        EXPECT_LT(waited, std::chrono::seconds(2));  // it gave up, it did not wait for the lock
        lock.release();
    };
    requestWithLockHeld();
    EXPECT_FALSE(store.fillThreadStarted());

    model.requestFill(kLivePosition, 800);
    EXPECT_TRUE(store.fillThreadStarted());
    ASSERT_TRUE(sink.waitFor(test::Ev::FillDone, 1, 5000));
    EXPECT_EQ(sink.notes()[0].value, 0u);  // an empty ring gives no points

    requestWithLockHeld();
    EXPECT_EQ(sink.notes().size(), 1u);  // no fill was asked for
    model.requestFill(kLivePosition, 800);
    ASSERT_TRUE(sink.waitFor(test::Ev::FillDone, 2, 5000));
    EXPECT_TRUE(prompts.messageTexts().empty());
}

TEST_F(FillThreadTest, DestructionServesAPendingFillDoneInsteadOfDeadlocking) {
    std::atomic<bool> queued{false};
    test::RecordingEvents handled;
    NotificationDispatcher dispatcher([&] { queued = true; });
    MarshalledEvents events(dispatcher, handled);
    auto store = std::make_unique<SampleStore>(memory, prompts, events);
    GraphModel model(*store);
    store->setOwnerDispatcher(&dispatcher);
    test::feedRandom(*store, 2, 200, random);

    model.requestFill(kLivePosition, 800);
    // The fill thread now blocks in its fill-done event until this (the owner) thread serves it.
    ASSERT_TRUE(test::waitUntil([&] { return queued.load(); }));
    store.reset();
    const auto notes = handled.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, test::Ev::FillDone);
    EXPECT_EQ(notes[0].value, 1600u);
    EXPECT_EQ(notes[0].thread, std::this_thread::get_id());
}

TEST_F(FillThreadTest, LiveFillsRunWhileTheConverterAppends) {
    test::RecordingEvents sink;
    auto store = std::make_unique<SampleStore>(memory, prompts, sink);
    GraphModel model(*store);
    ASSERT_TRUE(store->setChannelCount(4));
    const SampleBlock block = test::randomBlock(4, random);
    std::atomic<bool> done{false};
    std::thread converter([&] {
        // Fewer blocks than the ring holds: the fill never reads a slot being written.
        for (int k = 0; k < 3000; ++k) {
            ASSERT_TRUE(store->appendBlock(block));
            if (k % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the converter's pace
        }
        done = true;
    });
    std::size_t requested = 0;
    while (!done.load()) {
        model.requestFill(kLivePosition, 1000);
        ++requested;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));  // the pane's timer pace
    }
    converter.join();
    // One more fill after the last block (a request meeting a running fill is dropped: ask again).
    bool filled = false;
    for (int attempt = 0; attempt < 50 && !filled; ++attempt) {
        const std::size_t before = sink.notes().size();
        model.requestFill(kLivePosition, 1000);
        filled = sink.waitFor(test::Ev::FillDone, before + 1, 200);
    }
    ASSERT_TRUE(filled);
    store.reset();
    const auto notes = sink.notes();
    for (const auto& note : notes) {
        EXPECT_EQ(note.value % 2, 0u);
        EXPECT_LE(note.value, 2000u);
    }
    // 10 ms/div over 3000 blocks: every column has samples.
    EXPECT_EQ(notes.back().value, 2000u);
    EXPECT_GE(requested, 2u);
}

TEST_F(FillThreadTest, StopWithoutStartDoesNothing) {
    test::RecordingEvents sink;
    Semaphore fillLock(1, 1);
    FillThread thread(sink, fillLock, [] { return 0u; });
    EXPECT_FALSE(thread.started());
    thread.stop(nullptr);
    EXPECT_TRUE(sink.notes().empty());
}

}  // namespace
}  // namespace kvx
