#pragma once

#include <atomic>

#include "acquisition/ConvertTarget.h"

namespace kvx {

class SampleStore;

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
