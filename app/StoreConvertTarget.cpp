#include "app/StoreConvertTarget.h"

#include "acquisition/SampleStore.h"
#include "device/LoggerContract.h"

namespace kvx {

PacketScaling packetScalingFor(int channelCount, const ChannelViews& channels) {
    PacketScaling scaling;
    scaling.channelCount = channelCount;
    const int used = logger::isValidChannelCount(channelCount) ? channelCount : 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(used); ++i) {
        scaling.rangeCode[i] = logger::rangeCodeOf(channels[i].voltsPerDiv);
        scaling.x10[i] = channels[i].hasX10();
    }
    return scaling;
}

PacketScaling StoreConvertTarget::packetScaling() {
    return packetScalingFor(mStore.channelCount(), mStore.view().channels);
}

void StoreConvertTarget::appendBlock(const SampleBlock& block) { (void)mStore.appendBlock(block); }

}  // namespace kvx
