#pragma once

#include <functional>

#include "acquisition/ConvertTarget.h"

namespace kvx {

class SampleStore;

// The converter's target in the program: every packet is scaled with the
// store's channel count and the channel records of its view state as they are
// when the packet is decoded, each block is appended to the sample ring, and
// the repaint requests go to the graph window's requestRepaint().
class ConvertToSampleStore final : public ConvertTarget {
public:
    ConvertToSampleStore(SampleStore& store, std::function<void()> requestRepaint);

    PacketScaling packetScaling() override;
    // A block the store could not take (no ring, lock time-out with its message) is lost.
    void appendBlock(const SampleBlock& block) override;
    void requestRepaint() override;

private:
    SampleStore& mStore;
    std::function<void()> mRequestRepaint;
};

}  // namespace kvx
