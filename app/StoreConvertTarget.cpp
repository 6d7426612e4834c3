/*
 * Connects the converter to a SampleStore, supplying the scaling for a packet and passing the
 * finished block on to the store.
 */
#include "app/StoreConvertTarget.h"

#include "acquisition/SampleStore.h"
#include "device/LoggerContract.h"

namespace kvx {

PacketScaling packetScalingFor(int channelCount, DecoderRanges::Packed ranges) {
    PacketScaling scaling;
    scaling.channelCount = channelCount;
    const int used = logger::isValidChannelCount(channelCount) ? channelCount : 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(used); ++i) {
        scaling.rangeCode[i] = DecoderRanges::rangeCodeOf(ranges, static_cast<int>(i));
        scaling.x10[i] = DecoderRanges::x10Of(ranges, static_cast<int>(i));
    }
    return scaling;
}

StoreConvertTarget::StoreConvertTarget(SampleStore& store, std::atomic<bool>& repaintRequested)
    : mStore(store), mRanges(store.decoderRanges()), mRepaintRequested(repaintRequested) {}

PacketScaling StoreConvertTarget::packetScaling() {
    // The packed ranges are loaded once, so the codes and x10 flags of all channels in a packet
    // come from the same value.
    return packetScalingFor(mStore.channelCount(), mRanges.load());
}

void StoreConvertTarget::appendBlock(const SampleBlock& block) { (void)mStore.appendBlock(block); }

}  // namespace kvx
