#include "acquisition/BlockIndex.h"

#include <atomic>

#include "acquisition/LaneRange.h"
#include "platform/ZeroPages.h"

namespace kvx {
namespace {

void store(const LaneRange& range, LaneExtremes& into) { range.store(into.minimum, into.maximum); }

std::atomic<IndexLevels> gLevels{IndexLevels::partsAndCuts};

}  // namespace

void setFillIndexLevels(IndexLevels levels) { gLevels.store(levels, std::memory_order_relaxed); }
IndexLevels fillIndexLevels() { return gLevels.load(std::memory_order_relaxed); }

void BlockIndex::set(std::uint32_t slot, const SampleBlock& block) {
    extremes[slot] = BlockExtremes{block.minimum, block.maximum};
    sums[slot] = sumLanes(block.samples.data());
    std::uint32_t count = 0;
    for (const ObdSlot& answer : block.obd) {
        if (answer.pid == 0) continue;
        log[(logEnd + count) & kAnswerLogMask] = LoggedAnswer{static_cast<std::uint16_t>(slot), answer, 0};
        ++count;
    }
    firstAnswer[slot] = logEnd;
    answerCount[slot] = static_cast<std::uint8_t>(count);
    logEnd += count;

    // Every cut's lanes, eight samples a step; the parts and the running
    // extremes before and after each cut are merged from them. A file load
    // runs this for every block it reads.
    std::array<LaneRange, kBlockCuts> cut;
    for (std::size_t k = 0; k < kBlockCuts; ++k) {
        const std::uint16_t* src = block.samples.data() + k * kCutSamples;
        LaneRange lanes = LaneRange::empty();
        for (std::size_t i = 0; i < kCutSamples; i += 8) lanes.merge(src + i, src + i);
        cut[k] = lanes;
    }
    constexpr std::size_t cutsPerPart = kPartSamples / kCutSamples;
    for (std::size_t part = 0; part < kBlockParts; ++part) {
        LaneRange lanes = LaneRange::empty();
        for (std::size_t k = 0; k < cutsPerPart; ++k) lanes.merge(cut[part * cutsPerPart + k]);
        store(lanes, parts[slot][part]);
    }
    LaneRange running = LaneRange::empty();
    for (std::size_t k = 0; k < kBlockCuts; ++k) {
        store(running, cuts[slot][k].before);
        running.merge(cut[k]);
    }
    running = LaneRange::empty();
    for (std::size_t k = kBlockCuts; k-- > 0;) {
        store(running, cuts[slot][k].after);
        running.merge(cut[k]);
    }
}

void BlockIndex::clear() {
    zeroPages(extremes.data(), sizeof extremes);
    zeroPages(parts.data(), sizeof parts);
    zeroPages(cuts.data(), sizeof cuts);
    zeroPages(sums.data(), sizeof sums);
    clearAnswers();
}

void BlockIndex::clearAnswers() {
    // The log's positions count on: a position never stands for two answers
    // (until they count past 2^32), so what a fill keeps by position stays right.
    answerCount.fill(0);
    firstAnswer.fill(logEnd);
    zeroPages(log.data(), sizeof log);
}

}  // namespace kvx
