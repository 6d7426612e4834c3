#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "CapturingTarget.h"
#include "FakeDataBackend.h"
#include "acquisition/ConvertProc.h"
#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "device/DeviceLink.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
using test::CapturingTarget;
using test::numberedPacket;

std::vector<std::uint32_t> numbersFromTo(std::uint32_t first, std::uint32_t end) {
    std::vector<std::uint32_t> numbers(end - first);
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

// The real reader and converter threads over a DeviceLink whose DATA pipe
// hands out what the test queues.
class ReaderThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mLink.openPipes(), DeviceLink::kOpened);
        mParams.deviceLink = &mLink;
        mParams.convertTarget = &mTarget;
        mParams.prompts = &mPrompts;
        // Nothing holds the lock longer than it takes to move an index, except
        // the test that holds it on purpose and waits for the message.
        mParams.writeIndexLockTimeoutMs = 200;
        mThread = startReaderThread(mParams);
    }
    void TearDown() override {
        mTarget.hold(false);
        signalReaderStop(mParams);
        EXPECT_EQ(mParams.terminatedEvent.wait(5000), WaitResult::Signalled);
        mThread.join();
        EXPECT_TRUE(mPrompts.messageTexts().empty());
    }

    void queuePackets(std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t n = first; n < end; ++n) mBackend.queueRead(numberedPacket(n), logger::kPacketSize);
    }
    // A window in which a reader that ought to be idle would read, or a
    // converter with nothing left would decode again: what must not happen
    // has no event to wait for.
    static void watchForStrayWork() { std::this_thread::sleep_for(150ms); }
    // Once the reader is paused: the read in flight ends within its 20 ms
    // time-out, then the reader reaches its idle wait with every packet it
    // published taken by the converter.
    void letPausedReaderSettle() {
        EXPECT_TRUE(test::waitUntil([&] { return mBackend.readsInProgress() == 0 && readerSettled(mParams); }));
    }

    PacketRing& mRing = PacketRing::program();
    ScriptedPrompts mPrompts;
    test::FakeDataBackend mBackend;
    DeviceLink mLink{mBackend, mPrompts};
    CapturingTarget mTarget;
    ReaderThreadParams mParams;
    std::thread mThread;
};

// A read that ends part-way through a packet leaves the rest of it in the
// pipe: the reader keeps what it got and completes the packet from the next
// reads, so every packet it publishes is whole and starts where the logger's
// packet starts.
TEST_F(ReaderThreadFixture, ShortReadsAreJoinedIntoWholePacketsThatStayAligned) {
    const std::vector<std::vector<std::size_t>> pieces = {
        {4000, 96}, {1, 4095}, {63, 4033}, {64, 2048, 1984}, {2048, 2048}, {4095, 1}, {1, 1, 1, 4093}};
    resumeReader(mParams);
    std::uint32_t number = 0;
    for (const auto& sizes : pieces) {
        const auto packet = numberedPacket(number++);
        std::size_t first = 0;
        for (std::size_t size : sizes) {
            mBackend.queueReadPart(packet, first, first + size);
            first += size;
        }
        ASSERT_EQ(first, logger::kPacketSize);
        mBackend.queueRead(numberedPacket(number), logger::kPacketSize);  // a whole one after it
        ++number;
    }
    ASSERT_TRUE(mTarget.waitForBlocks(number, 5s));
    EXPECT_EQ(mTarget.numbers(), numbersFromTo(0, number));
    EXPECT_EQ(mRing.writeIndex(), number);
}

// The logger's "A" 0 throws away the rest of a packet the reader had begun:
// the reader drops its part whole, counts it, and the next stream's first
// packet is read whole into the same slot.
TEST_F(ReaderThreadFixture, StopPartWayDropsTheIncompletePacketAndTheNextStreamStartsAligned) {
    const std::uint64_t incompleteBefore = mRing.incompletePackets();
    resumeReader(mParams);
    mBackend.queueRead(numberedPacket(0), logger::kPacketSize);
    mBackend.queueRead(numberedPacket(1), 1000);
    ASSERT_TRUE(mTarget.waitForBlocks(1, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return mBackend.pendingReads() == 0; }));
    pauseReader(mParams);
    letPausedReaderSettle();
    EXPECT_EQ(mRing.incompletePackets() - incompleteBefore, 1u);
    EXPECT_EQ(mRing.writeIndex(), 1u);

    resumeReader(mParams);
    mBackend.queueRead(numberedPacket(2), logger::kPacketSize);
    ASSERT_TRUE(mTarget.waitForBlocks(2, 5s));
    EXPECT_EQ(mTarget.numbers(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(mRing.incompletePackets() - incompleteBefore, 1u);
}

// While something else holds the write-index lock the reader cannot publish:
// after its wait it says so once, loses that packet, and reads on.
TEST_F(ReaderThreadFixture, WriteIndexLockHeldTooLongShowsTheReadersMessageOnceAndItReadsOn) {
    Semaphore& lock = mRing.writeIndexLock();
    ASSERT_EQ(lock.wait(0), WaitResult::Signalled);
    resumeReader(mParams);
    mBackend.queueRead(numberedPacket(0), logger::kPacketSize);
    ASSERT_TRUE(test::waitUntil([&] { return !mPrompts.messageTexts().empty(); }));
    lock.release();
    mBackend.queueRead(numberedPacket(1), logger::kPacketSize);
    ASSERT_TRUE(mTarget.waitForBlocks(1, 5s));
    EXPECT_EQ(mTarget.numbers(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(mPrompts.messageTexts(), (std::vector<std::string>{std::string(kReaderWriteIndexTimeoutMessage)}));
    mPrompts.clear();
}

TEST_F(ReaderThreadFixture, StopAndStartContinueTheIndicesWithNothingDecodedTwice) {
    // Idle from the start: nothing is read.
    queuePackets(0, 10);
    watchForStrayWork();  // an idle reader leaves them
    EXPECT_EQ(mBackend.readsDone(), 0u);

    resumeReader(mParams);
    ASSERT_TRUE(mTarget.waitForBlocks(10, 5s));
    pauseReader(mParams);
    letPausedReaderSettle();

    queuePackets(10, 15);
    watchForStrayWork();  // a paused reader leaves them
    EXPECT_EQ(mBackend.pendingReads(), 5u);
    EXPECT_EQ(mRing.writeIndex(), 10u);

    resumeReader(mParams);
    ASSERT_TRUE(mTarget.waitForBlocks(15, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return mRing.readIndex() == 15; }));
    watchForStrayWork();  // and the converter decodes none of them twice
    EXPECT_EQ(mTarget.numbers(), numbersFromTo(0, 15));
    EXPECT_EQ(mRing.writeIndex(), 15u);
    EXPECT_EQ(mRing.readIndex(), 15u);
    ASSERT_TRUE(mTarget.waitForRepaints(15, 5s));
    EXPECT_EQ(mTarget.repaints(), 15u);
}

TEST_F(ReaderThreadFixture, OrderHoldsAcrossTheWrapFromSlot4095ToSlot0) {
    resumeReader(mParams);
    constexpr std::uint32_t kTotal = kPacketRingSlots + 200;
    for (std::uint32_t first = 0; first < kTotal; first += 1000) {
        const std::uint32_t end = std::min(first + 1000, kTotal);
        queuePackets(first, end);
        ASSERT_TRUE(mTarget.waitForBlocks(end, 10s));
    }
    EXPECT_EQ(mTarget.numbers(), numbersFromTo(0, kTotal));
    EXPECT_EQ(mRing.writeIndex(), kTotal & kPacketRingMask);
}

TEST_F(ReaderThreadFixture, ReaderThatWouldLapTheConverterDropsNewPacketsAndCountsThem) {
    const std::uint64_t droppedBefore = mRing.droppedPackets();
    resumeReader(mParams);
    mTarget.hold(true);
    queuePackets(0, 1);
    ASSERT_TRUE(mTarget.waitUntilHolding(5s));  // the converter has slot 0 in hand

    // 4095 packets fit (slots 0..4094); the next eleven would overwrite slot 0.
    queuePackets(1, kPacketRingSlots + 10);
    ASSERT_TRUE(test::waitUntil([&] { return mRing.droppedPackets() - droppedBefore == 11; }));
    EXPECT_EQ(mRing.writeIndex(), kPacketRingSlots - 1);

    mTarget.hold(false);
    ASSERT_TRUE(mTarget.waitForBlocks(kPacketRingSlots - 1, 10s));
    EXPECT_EQ(mTarget.numbers(), numbersFromTo(0, kPacketRingSlots - 1));

    // Once there is room again packets flow as before.
    queuePackets(9000, 9002);
    ASSERT_TRUE(mTarget.waitForBlocks(kPacketRingSlots + 1, 5s));
    const auto numbers = mTarget.numbers();
    EXPECT_EQ(numbers[kPacketRingSlots - 1], 9000u);
    EXPECT_EQ(numbers[kPacketRingSlots], 9001u);
    EXPECT_EQ(mRing.droppedPackets() - droppedBefore, 11u);
}

TEST(ReaderThread, DisconnectWhileIdleEndsReaderAndConverter) {
    ScriptedPrompts prompts;
    test::FakeDataBackend backend;
    DeviceLink link(backend, prompts);
    ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
    CapturingTarget target;
    ReaderThreadParams params;
    params.deviceLink = &link;
    params.convertTarget = &target;
    params.prompts = &prompts;
    std::thread reader = startReaderThread(params);
    std::this_thread::sleep_for(30ms);  // a window to reach its idle wait, which announces nothing

    signalReaderStop(params);
    EXPECT_EQ(params.terminatedEvent.wait(2000), WaitResult::Signalled);
    reader.join();
    // The converter has ended too: a converter still running would take a
    // new-packet signal within its 100 ms wake-up period. (The next reader
    // clears the signal at its start.)
    Event& newPacket = PacketRing::program().newPacketEvent();
    newPacket.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kNewPacketWaitMs));
    EXPECT_TRUE(newPacket.isSet());
    EXPECT_EQ(backend.readsDone(), 0u);
}

}  // namespace
}  // namespace kvx
