// The block index's stretches, against the samples they describe: lane j of a
// stretch holds the flat samples j mod 8 that lie in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "acquisition/BlockIndex.h"
#include "SyntheticBlocks.h"

namespace kvx {
namespace {

LaneExtremes lanesOf(const SampleBlock& block, std::size_t begin, std::size_t end) {
    LaneExtremes e;
    e.minimum.fill(0xFFFF);
    e.maximum.fill(0);
    for (std::size_t i = begin; i < end; ++i) {
        e.minimum[i % 8] = std::min(e.minimum[i % 8], block.samples[i]);
        e.maximum[i % 8] = std::max(e.maximum[i % 8], block.samples[i]);
    }
    return e;
}

void expectLanes(const LaneExtremes& actual, const LaneExtremes& expected) {
    EXPECT_EQ(actual.minimum, expected.minimum);
    EXPECT_EQ(actual.maximum, expected.maximum);
}

TEST(BlockIndex, PartsAndCutsHoldTheExtremesOfTheirSamples) {
    auto index = std::make_unique<BlockIndex>();
    std::mt19937 random(7);
    // Full range, with the extreme values themselves in some lanes.
    SampleBlock block = test::randomBlock(8, random, 0, 0xFFFF);
    block.samples[5] = 0;
    block.samples[3583] = 0xFFFF;
    index->set(3, block);
    for (std::size_t part = 0; part < kBlockParts; ++part) {
        SCOPED_TRACE(part);
        expectLanes(index->parts[3][part], lanesOf(block, part * kPartSamples, (part + 1) * kPartSamples));
    }
    for (std::size_t cut = 0; cut < kBlockCuts; ++cut) {
        SCOPED_TRACE(cut);
        expectLanes(index->cuts[3][cut].before, lanesOf(block, 0, cut * kCutSamples));
        expectLanes(index->cuts[3][cut].after, lanesOf(block, (cut + 1) * kCutSamples, logger::kSamplesPerPacket));
    }
}

}  // namespace
}  // namespace kvx
