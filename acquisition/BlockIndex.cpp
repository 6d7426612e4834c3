#include "acquisition/BlockIndex.h"

#include <algorithm>

namespace kvx {
namespace {

LaneExtremes emptyLanes() {
    LaneExtremes e;
    e.minimum.fill(0xFFFF);
    e.maximum.fill(0);
    return e;
}

void mergeInto(LaneExtremes& into, const LaneExtremes& e) {
    for (std::size_t j = 0; j < 8; ++j) {
        into.minimum[j] = std::min(into.minimum[j], e.minimum[j]);
        into.maximum[j] = std::max(into.maximum[j], e.maximum[j]);
    }
}

}  // namespace

void BlockIndex::set(std::uint32_t slot, const SampleBlock& block) {
    extremes[slot] = BlockExtremes{block.minimum, block.maximum};
    bool any = false;
    for (const ObdSlot& answer : block.obd) any = any || answer.pid != 0;
    hasObd[slot] = any ? 1 : 0;
    answers[slot] = block.obd;

    std::array<LaneExtremes, kBlockCuts> cut;
    for (std::size_t k = 0; k < kBlockCuts; ++k) {
        const std::uint16_t* src = block.samples.data() + k * kCutSamples;
        LaneExtremes e = emptyLanes();
        for (std::size_t i = 0; i < kCutSamples; i += 8)
            for (std::size_t j = 0; j < 8; ++j) {
                e.minimum[j] = std::min(e.minimum[j], src[i + j]);
                e.maximum[j] = std::max(e.maximum[j], src[i + j]);
            }
        cut[k] = e;
    }
    constexpr std::size_t cutsPerPart = kPartSamples / kCutSamples;
    for (std::size_t part = 0; part < kBlockParts; ++part) {
        LaneExtremes e = emptyLanes();
        for (std::size_t k = 0; k < cutsPerPart; ++k) mergeInto(e, cut[part * cutsPerPart + k]);
        parts[slot][part] = e;
    }
    LaneExtremes running = emptyLanes();
    for (std::size_t k = 0; k < kBlockCuts; ++k) {
        cuts[slot][k].before = running;
        mergeInto(running, cut[k]);
    }
    running = emptyLanes();
    for (std::size_t k = kBlockCuts; k-- > 0;) {
        cuts[slot][k].after = running;
        mergeInto(running, cut[k]);
    }
}

}  // namespace kvx
