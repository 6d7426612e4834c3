#pragma once

#include <atomic>

#include "acquisition/ConvertTarget.h"
#include "acquisition/PacketDecoder.h"
#include "graph/ChannelView.h"

namespace kvx {

class SampleStore;

// The scaling of the next packet: the channel count and, for channels
// 0..N-1, the range code of their volts per division and their x10 flag.
PacketScaling packetScalingFor(int channelCount, const ChannelViews& channels);

// The converter's target over a SampleStore: each packet is scaled by the
// channel count and the channel records' ranges, its block goes into the
// store's ring, and the repaint request is kept in a flag the user-interface
// thread takes on its timer.
class StoreConvertTarget final : public ConvertTarget {
public:
    explicit StoreConvertTarget(SampleStore& store) : mStore(store) {}

    PacketScaling packetScaling() override;
    void appendBlock(const SampleBlock& block) override;
    void requestRepaint() override { mRepaint.store(true, std::memory_order_release); }

    // User-interface thread: whether a repaint was requested since the last call.
    bool takeRepaintRequest() { return mRepaint.exchange(false, std::memory_order_acq_rel); }

private:
    SampleStore& mStore;
    std::atomic<bool> mRepaint{false};
};

}  // namespace kvx
