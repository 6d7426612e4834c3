#pragma once

#include <atomic>

#include "acquisition/ConvertTarget.h"
#include "acquisition/DecoderRanges.h"
#include "acquisition/PacketDecoder.h"

namespace kvx {

class SampleStore;

// The scaling of the next packet: the channel count and, for channels
// 0..N-1, the range code and x10 flag the logger measures with.
PacketScaling packetScalingFor(int channelCount, DecoderRanges::Packed ranges);

// The converter's target over a SampleStore: each packet is scaled by the
// channel count and the decoder's ranges (never the display's records), its block goes into the
// store's ring, and a repaint request sets the graph pane's pending-repaint
// flag directly, which the pane's timer takes.
class StoreConvertTarget final : public ConvertTarget {
public:
    StoreConvertTarget(SampleStore& store, std::atomic<bool>& repaintRequested);

    PacketScaling packetScaling() override;
    void appendBlock(const SampleBlock& block) override;
    void requestRepaint() override { mRepaintRequested.store(true, std::memory_order_release); }

private:
    SampleStore& mStore;
    const DecoderRanges& mRanges;  // the store's; read once per packet
    std::atomic<bool>& mRepaintRequested;  // the pane's flag; set from the converter thread
};

}  // namespace kvx
