#pragma once

#include <atomic>

#include "acquisition/ConvertTarget.h"

namespace kvx {

class SampleStore;

// The converter's target over a SampleStore: each packet is scaled by the
// channel count and the channel records' ranges, its block goes into the
// store's ring, and a repaint request sets the graph pane's pending-repaint
// flag directly, which the pane's timer takes.
class StoreConvertTarget final : public ConvertTarget {
public:
    StoreConvertTarget(SampleStore& store, std::atomic<bool>& repaintRequested)
        : mStore(store), mRepaintRequested(repaintRequested) {}

    PacketScaling packetScaling() override;
    void appendBlock(const SampleBlock& block) override;
    void requestRepaint() override { mRepaintRequested.store(true, std::memory_order_release); }

private:
    SampleStore& mStore;
    std::atomic<bool>& mRepaintRequested;  // the pane's flag; set from the converter thread
};

}  // namespace kvx
