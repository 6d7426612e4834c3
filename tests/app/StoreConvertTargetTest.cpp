#include "app/StoreConvertTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "acquisition/ConvertProc.h"
#include "acquisition/PacketImage.h"
#include "acquisition/PacketRing.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/SampleStore.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "graph/GraphViewState.h"
#include "platform/Event.h"
#include "platform/MemoryStatus.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/Waveform.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

TEST(PacketScalingFor, ScalingIsTakenFromTheDecoderRangesOfTheUsedChannels) {
    DecoderRanges ranges;
    const std::uint8_t codes8[8] = {logger::kRangeCode5V, logger::kRangeCode05V, logger::kRangeCode2V,
                                    logger::kRangeCode02V, logger::kRangeCode5V, logger::kRangeCode5V,
                                    logger::kRangeCode5V, logger::kRangeCode5V};
    ChannelViews views{};
    for (int i = 0; i < 8; ++i) {
        ranges.setRangeCode(i, codes8[i]);
        views[static_cast<std::size_t>(i)].x10 = i % 2 == 0 ? 7 : 0;  // any non-zero value is on
    }
    ranges.setX10From(views);
    const PacketScaling scaling = packetScalingFor(4, ranges.load());
    EXPECT_EQ(scaling.channelCount, 4);
    const std::array<std::uint8_t, 8> codes = {logger::kRangeCode5V, logger::kRangeCode05V, logger::kRangeCode2V,
                                               logger::kRangeCode02V, 0, 0, 0, 0};
    EXPECT_EQ(scaling.rangeCode, codes);
    const std::array<bool, 8> x10 = {true, false, true, false, false, false, false, false};
    EXPECT_EQ(scaling.x10, x10);
    EXPECT_EQ(packetScalingFor(8, ranges.load()).rangeCode[4], logger::kRangeCode5V);
}

TEST(DecoderRanges, DividerWordAndRangeCommandsSetTheCodesAndKeepTheX10Marks) {
    DecoderRanges ranges;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ranges.rangeCode(k), logger::kRangeCode2V);
    ChannelViews views{};
    views[6].x10 = 1;
    ranges.setX10From(views);
    // Channel 0 code 0 (0.2), 1 code 1 (0.5), 2 code 2 (2), 3 code 3 (5), the rest 0.
    ranges.setFromDividerWord(0b11'10'01'00);
    const std::uint8_t expected[8] = {1, 2, 3, 4, 1, 1, 1, 1};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ranges.rangeCode(k), expected[k]) << k;
    EXPECT_TRUE(ranges.x10(6));
    ranges.setRangeCode(7, logger::kRangeCode5V);
    ranges.setRangeCode(1, 0);  // not a range: ignored
    ranges.setRangeCode(8, 1);  // no such channel
    EXPECT_EQ(ranges.rangeCode(7), logger::kRangeCode5V);
    EXPECT_EQ(ranges.rangeCode(1), logger::kRangeCode05V);
    EXPECT_TRUE(ranges.x10(6));
    EXPECT_FALSE(ranges.x10(7));
}

// Counts the converter's repaint requests on their way to the real target, and
// can act on the n-th of them from the converter thread.
class CountingTarget final : public ConvertTarget {
public:
    explicit CountingTarget(ConvertTarget& inner) : mInner(inner) {}
    PacketScaling packetScaling() override { return mInner.packetScaling(); }
    void appendBlock(const SampleBlock& block) override { mInner.appendBlock(block); }
    void requestRepaint() override {
        mInner.requestRepaint();
        const int n = ++mRepaints;
        if (mOnRepaint) mOnRepaint(n);
    }
    int repaints() const { return mRepaints.load(); }
    void onRepaint(std::function<void(int)> action) { mOnRepaint = std::move(action); }

private:
    ConvertTarget& mInner;
    std::atomic<int> mRepaints{0};
    std::function<void(int)> mOnRepaint;  // set before the converter starts
};

class StoreConvertTargetTest : public ::testing::Test {
protected:
    FixedMemoryStatus mMemory{kRingBytes + 1};
    ScriptedPrompts mPrompts;
    test::RecordingEvents mSink;
    std::unique_ptr<SampleStore> mStore = std::make_unique<SampleStore>(mMemory, mPrompts, mSink);
    GraphViewState mView;  // the view's records
    std::atomic<bool> mRepaintRequested{false};
    StoreConvertTarget mStoreTarget{*mStore, mRepaintRequested};
    CountingTarget mTarget{mStoreTarget};
};

TEST_F(StoreConvertTargetTest, PacketIsScaledByTheStoreChannelsAndAppended) {
    ASSERT_TRUE(mStore->setChannelCount(2));
    GraphViewState& view = mView;
    DecoderRanges& ranges = mStore->decoderRanges();
    ranges.setRangeCode(0, logger::kRangeCode2V);
    ranges.setRangeCode(1, logger::kRangeCode05V);
    view.channels[1].x10 = 1;
    ranges.setX10From(view.channels);
    ranges.setRangeCode(2, logger::kRangeCode5V);  // not used in 2-channel mode

    PacketDecoder decoder;
    const test::Packet packet = test::makePacket([](std::size_t) { return std::uint16_t{257}; }, "41 0D 3C\r\n");
    convertPacket(decoder, packet, mTarget);
    ASSERT_EQ(mStore->writeIndex(), 1u);
    EXPECT_EQ(mStore->totalAcquiredTime(), logger::kPacketDurationUs);
    const SampleBlock& first = mStore->block(0);
    EXPECT_EQ(first.samples[0], 6410);
    EXPECT_EQ(first.samples[1], 32768 + 6402);
    EXPECT_EQ(first.samples[3583], 32768 + 6402);
    EXPECT_EQ(first.minimum[1], 32768 + 6402);
    EXPECT_EQ(first.minimum[2], 65535);
    EXPECT_EQ(first.obd[0].pid, 0x0D);
    EXPECT_EQ(first.obd[0].data[0], 0x3C);

    // A range change takes effect from the next packet; the display's records never count.
    view.channels[0].voltsPerDiv = 5.0;
    ranges.setRangeCode(0, logger::kRangeCode02V);
    convertPacket(decoder, packet, mTarget);
    EXPECT_EQ(mStore->block(1).samples[0], 6401);
    EXPECT_EQ(mStore->block(0).samples[0], 6410);
    EXPECT_TRUE(mPrompts.messageTexts().empty());
}

TEST_F(StoreConvertTargetTest, SimulatedStreamFillsTheStoreInOrderThroughBothThreads) {
    constexpr std::uint32_t kBlocks = 2000;  // all of them fit the packet ring, so none can be dropped
    // The unpaced logger delivers a packet whenever the reader asks, and the
    // store drops its oldest block once it holds 16383. Were the reader paused
    // from here, a late wake-up of this thread (a loaded machine, a reader at
    // real-time priority) would let the stream run on until the first blocks
    // were overwritten. So the converter pauses it at the kBlocks-th packet:
    // after that the reader reads at most one more packet, the ring holds at
    // most 4095 more, and the first blocks stay in their slots.
    static_assert(kBlocks + kPacketRingSlots < kRingMaxHeld);
    ReaderThreadParams params;
    mTarget.onRepaint([&](int n) {
        if (n == static_cast<int>(kBlocks)) pauseReader(params);
    });
    auto logger = std::make_shared<sim::SimulatedLogger>(sim::Scenario::sequence());
    logger->setUnpaced(true);
    sim::SimulatedBackend backend(logger);
    DeviceLink link(backend, mPrompts);
    ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
    CommandProtocol protocol(link, mPrompts);
    const int channels = logger->channelCount();
    ASSERT_TRUE(mStore->setChannelCount(channels));
    for (int k = 0; k < 8; ++k) mStore->decoderRanges().setRangeCode(k, logger::kRangeCode02V);

    params.deviceLink = &link;
    params.convertTarget = &mTarget;
    params.needRecordEvent = &mStore->needRecordEvent();
    params.prompts = &mPrompts;
    std::thread reader = startReaderThread(params);
    ASSERT_TRUE(protocol.startStopStream(true));
    resumeReader(params);
    test::waitUntil([&] { return mStore->heldBlocks() >= kBlocks; }, 60s);
    pauseReader(params);
    EXPECT_TRUE(protocol.startStopStream(false));
    signalReaderStop(params);
    ASSERT_EQ(params.terminatedEvent.wait(10000), WaitResult::Signalled);
    reader.join();

    // The converter has ended: the store is ours to read without its lock.
    ASSERT_GE(mStore->heldBlocks(), kBlocks);
    EXPECT_LE(mStore->heldBlocks(), kBlocks + kPacketRingSlots) << "the reader read on after its pause";
    EXPECT_EQ(mStore->totalAcquiredTime(), std::uint64_t{mStore->heldBlocks()} * logger::kPacketDurationUs);
    EXPECT_GE(mTarget.repaints(), static_cast<int>(kBlocks));
    EXPECT_TRUE(mRepaintRequested.load());
    EXPECT_TRUE(mStore->needRecordEvent().isSet());
    const auto perChannel = static_cast<std::uint64_t>(logger::kSamplesPerPacket / static_cast<std::size_t>(channels));
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        const SampleBlock& block = mStore->block(b);
        for (int ch = 0; ch < channels; ++ch) {
            const std::uint64_t counter = b * perChannel;
            ASSERT_EQ(block.samples[static_cast<std::size_t>(ch)], 6144 + sim::sequenceReading(counter))
                << "block " << b << " channel " << ch;
        }
        const std::uint64_t lastCounter = (b + 1) * perChannel - 1;
        ASSERT_EQ(block.samples[logger::kSamplesPerPacket - 1], 6144 + sim::sequenceReading(lastCounter));
    }
    EXPECT_TRUE(mPrompts.messageTexts().empty());
}

}  // namespace
}  // namespace kvx
