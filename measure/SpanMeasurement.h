#pragma once

#include <array>
#include <cstdint>

#include "measure/BlockRun.h"
#include "measure/EdgeTracker.h"
#include "measure/Quantity.h"

namespace kvx::measure {

// The quantities of some channels over one span, read in two passes over the
// span's blocks: the levels (extremes and sums, from the block index or the
// blocks' own fields wherever a block lies wholly inside the span, from
// samples only at its ends), then the edges against thresholds taken from
// those levels (samples read only in blocks whose extremes reach past a
// threshold). A span may come in several runs, in order (a file is read a
// chunk at a time). Allocates nothing; one object is reused from span to span.
class SpanMeasurement {
public:
    // Bit c of `channels` measures channel c (0-based) of N; `edgeChannels`
    // (a subset) also gets its edges. The edge scan reads at most
    // `scanBudget` samples raw, shared among the edge channels (0: no limit);
    // a channel that needs more has its edge count refused and its timing
    // from the edges before.
    // `slopeChannels` (a subset of those) also gets rise and fall times.
    void begin(std::uint32_t channelCount, std::uint8_t channels, std::uint8_t edgeChannels,
               std::uint8_t slopeChannels, std::uint64_t scanBudget = 0);
    void addLevels(const BlockRun& run);
    // After the last addLevels: whether an edge pass is needed, and its start.
    bool needsEdges() const { return mEdgeChannels != 0; }
    void beginEdges();
    void addEdges(const BlockRun& run);
    // Every quantity of the measured channels (the others stay noData).
    void finish(std::array<ChannelMeasurement, logger::kMaxChannels>& out) const;

private:
    struct Levels {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        std::int64_t sum = 0;
        double squares = 0.0;
        std::uint64_t count = 0;
        bool x10 = false;  // a block of the span had the x10 flag: values are multiples of 10
    };
    struct Edges {
        EdgeTracker tracker;
        std::uint64_t scanned = 0;
        bool measuring = false;
        bool budgetEnded = false;
        // The last sample of the stretch skipped since, not yet read.
        const std::uint16_t* skippedLast = nullptr;
        double skippedTime = 0.0;
    };

    void levelsOfBlock(const BlockRun& run, std::uint32_t slot, std::uint32_t from, std::uint32_t to);
    template <std::uint32_t N>
    void levelsOfWholeBlocks(const BlockRun& run, std::uint32_t begin, std::uint32_t end);
    void edgesOfBlock(const BlockRun& run, std::uint32_t slot, std::uint32_t from, std::uint32_t to, bool whole);
    void scanParts(const std::array<LaneExtremes, kBlockParts>& parts, const std::uint16_t* samples, double start,
                   std::uint32_t c);
    bool withinBudget(std::uint32_t c, std::uint32_t samples);
    bool stays(std::uint32_t c, std::int32_t low, std::int32_t high) const;
    static void skip(Edges& edges, const std::uint16_t* last, double time);
    void settleStays(std::uint32_t channels);
    void scan(std::uint32_t c, const std::uint16_t* samples, double start, std::uint32_t from, std::uint32_t to);
    void finishChannel(std::uint32_t c, ChannelMeasurement& out) const;

    std::uint32_t mChannels = 1;
    std::uint8_t mMeasured = 0;
    std::uint8_t mEdgeChannels = 0;
    std::uint8_t mSlopeChannels = 0;
    std::uint64_t mBudget = 0;
    std::uint64_t mEdgeTime = 0;  // the edge pass's sample steps from the span's start
    std::array<Levels, logger::kMaxChannels> mLevels{};
    std::array<Edges, logger::kMaxChannels> mEdges{};
    // Per channel, the band of the last sample read (values v with
    // low <= v < high; empty before the first): a stretch whose extremes lie
    // in it is skipped. Side by side, so that a block's index entry is tested
    // for every channel at once.
    std::array<std::int32_t, logger::kMaxChannels> mBandLow{};
    std::array<std::int32_t, logger::kMaxChannels> mBandHigh{};
    // The channels that stayed in their band over the last whole block, whose
    // skip (to that block's last sample) is recorded only when they are read
    // again: a run of blocks that several channels skip costs one test a block.
    std::uint32_t mScanning = 0;  // the channels measuring whose budget has not ended
    std::uint32_t mStayed = 0;
    const std::uint16_t* mStayedLast = nullptr;  // channel 0's last sample of that block
    double mStayedTime = 0.0;
};

// A stored value in units of 6.25 mV from the stored zero, ten times larger
// with its x10 flag: the measurements' own linear unit.
constexpr std::int32_t scaledUnits(std::uint16_t stored) {
    const std::int32_t units = static_cast<std::int32_t>(stored & 0x7FFF) - kStoredZero;
    return units * (1 + 9 * (stored >> 15));  // without a branch: read for every sample scanned
}

}  // namespace kvx::measure
