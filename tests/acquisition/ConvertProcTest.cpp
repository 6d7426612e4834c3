#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>

#include "CapturingTarget.h"
#include "acquisition/ConvertProc.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
using test::CapturingTarget;

// A converter thread over its own ring, fed the way the reader feeds it.
class ConvertProcFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mRing = std::make_unique<PacketRing>();
        mParams.convertTarget = &mTarget;
        mParams.needRecordEvent = &mNeedRecord;
        mParams.ring = mRing.get();
        mParams.decoder = &mDecoder;
        mParams.prompts = &mPrompts;
        mParams.writeIndexLockTimeoutMs = 200;  // only the lock test holds it that long
        // Started last, because the thread works on mParams by reference while the test runs.
        mThread = std::thread([this] { ConvertProc(mParams); });
    }
    void TearDown() override {
        // Let go before the join: a test that failed while holding would otherwise leave the
        // converter stuck in packetScaling() and the join waiting for good.
        mTarget.hold(false);
        mParams.stopEvent.set();
        mThread.join();
    }

    void publish(std::uint32_t number) {
        const Packet packet = test::numberedPacket(number);
        // The slot is filled before the index moves past it, since from then on the converter may
        // decode it.
        std::copy(packet.begin(), packet.end(), mRing->slot(mRing->writeIndex()).begin());
        {
            SemaphoreGuard guard(mRing->writeIndexLock(), kWriteIndexLockTimeoutMs);
            // A failed ASSERT leaves only publish(); the test that called it carries on.
            ASSERT_TRUE(guard.held());
            ASSERT_TRUE(mRing->advanceWriteIndex());
        }
        mRing->newPacketEvent().set();
    }

    using Packet = test::Packet;
    Event mNeedRecord{true, false};  // "EVENT_NEED_RECORD", the sample store's in the program
    std::unique_ptr<PacketRing> mRing;
    PacketDecoder mDecoder;
    ScriptedPrompts mPrompts;
    CapturingTarget mTarget;
    ConvertParams mParams;
    std::thread mThread;
};

TEST_F(ConvertProcFixture, DecodesInOrderAcrossTheWrapAndAsksForRecordingAndRepaint) {
    // 300 packets more than there are slots, so both indices pass the end of the ring and start
    // over.
    constexpr std::uint32_t kTotal = kPacketRingSlots + 300;
    for (std::uint32_t n = 0; n < kTotal; ++n) {
        publish(n);
        // Lets the converter catch up, first at n = 999 with 1000 blocks. Without these pauses the
        // ring could fill up and publish() would fail on a dropped packet.
        if (n % 1000 == 999) {
            ASSERT_TRUE(mTarget.waitForBlocks(n + 1, 10s));
        }
    }
    ASSERT_TRUE(mTarget.waitForBlocks(kTotal, 10s));
    std::vector<std::uint32_t> expected(kTotal);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(mTarget.numbers(), expected);
    // The last block can be seen before its repaint request has been made, so the count needs a
    // wait of its own.
    ASSERT_TRUE(mTarget.waitForRepaints(kTotal, 5s));
    EXPECT_EQ(mTarget.repaints(), kTotal);
    EXPECT_EQ(mRing->readIndex(), kTotal & kPacketRingMask);
    EXPECT_EQ(mNeedRecord.wait(1000), WaitResult::Signalled);
}

TEST_F(ConvertProcFixture, FullRingDropsTheNewPacketAndNeverTouchesTheSlotInUse) {
    mTarget.hold(true);
    publish(0);
    ASSERT_TRUE(mTarget.waitUntilHolding(5s));  // slot 0 is in hand, not yet decoded
    // Together with packet 0 this makes kPacketRingSlots - 1 packets, the most the ring holds: one
    // slot always stays free, and the packet in hand still counts as held.
    for (std::uint32_t n = 1; n < kPacketRingSlots - 1; ++n) publish(n);
    EXPECT_EQ(mRing->heldPackets(), kPacketRingSlots - 1);

    // One more would move the write index onto the slot being decoded.
    const Packet extra = test::numberedPacket(99999);
    // Filling this slot harms nothing, as it is the free one; what must be refused is the step of
    // the index.
    std::copy(extra.begin(), extra.end(), mRing->slot(mRing->writeIndex()).begin());
    EXPECT_FALSE(mRing->advanceWriteIndex());
    EXPECT_EQ(mRing->droppedPackets(), 1u);
    EXPECT_EQ(mRing->writeIndex(), kPacketRingSlots - 1);

    mTarget.hold(false);
    ASSERT_TRUE(mTarget.waitForBlocks(kPacketRingSlots - 1, 10s));
    const auto numbers = mTarget.numbers();
    ASSERT_EQ(numbers.size(), kPacketRingSlots - 1);
    for (std::uint32_t n = 0; n < numbers.size(); ++n) ASSERT_EQ(numbers[n], n);

    // With room again the next packet goes through.
    publish(5000);
    // kPacketRingSlots - 1 earlier blocks and this one; the dropped 99999 is not among them.
    ASSERT_TRUE(mTarget.waitForBlocks(kPacketRingSlots, 5s));
    EXPECT_EQ(mTarget.numbers().back(), 5000u);
}

// A new packet while something else holds the write-index lock: after its
// wait the converter says so once, and takes the packet in a later pass.
TEST_F(ConvertProcFixture, WriteIndexLockHeldTooLongShowsTheConvertersMessageOnceAndItGoesOn) {
    Semaphore& lock = mRing->writeIndexLock();
    ASSERT_EQ(lock.wait(0), WaitResult::Signalled);
    mRing->newPacketEvent().set();
    test::waitUntil([&] { return !mPrompts.messageTexts().empty(); }, 10s);
    lock.release();
    ASSERT_EQ(mPrompts.messageTexts(), (std::vector<std::string>{std::string(kConvertWriteIndexTimeoutMessage)}));
    publish(7);
    ASSERT_TRUE(mTarget.waitForBlocks(1, 5s));
    EXPECT_EQ(mTarget.numbers(), (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(mPrompts.messageTexts().size(), 1u);
}

TEST(ConvertProc, EndsWithinAPassOfItsStopEvent) {
    CapturingTarget target;
    auto ring = std::make_unique<PacketRing>();
    PacketDecoder decoder;
    ConvertParams params;
    params.convertTarget = &target;
    params.ring = ring.get();
    params.decoder = &decoder;
    Event ended(true, false);
    std::thread thread([&] {
        ConvertProc(params);
        ended.set();
    });
    std::this_thread::sleep_for(30ms);  // a window to reach its wait, which announces nothing
    params.stopEvent.set();
    EXPECT_EQ(ended.wait(1000), WaitResult::Signalled);
    thread.join();
    EXPECT_TRUE(target.numbers().empty());
}

}  // namespace
}  // namespace kvx
