#pragma once

#include "acquisition/PacketDecoder.h"
#include "types/SampleBlock.h"

namespace kvx {

// What the converter thread delivers its work to: in the program the
// StoreConvertTarget (app/), which puts the blocks into the sample store and
// leaves the repaint to the graph pane's timer. Called on the converter thread
// only.
class ConvertTarget {
public:
    virtual ~ConvertTarget() = default;
    // The scaling of the next packet, asked once per packet.
    virtual PacketScaling packetScaling() = 0;
    // One finished block, built on the converter's stack; copied by the callee.
    virtual void appendBlock(const SampleBlock& block) = 0;
    // After every packet: the graph shall be redrawn at its next tick.
    virtual void requestRepaint() = 0;
};

}  // namespace kvx
