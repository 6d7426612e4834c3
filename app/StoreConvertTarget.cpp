#include "app/StoreConvertTarget.h"

#include "acquisition/SampleStore.h"

namespace kvx {

PacketScaling StoreConvertTarget::packetScaling() {
    return packetScalingFor(mStore.channelCount(), mStore.view().channels);
}

void StoreConvertTarget::appendBlock(const SampleBlock& block) { (void)mStore.appendBlock(block); }

}  // namespace kvx
