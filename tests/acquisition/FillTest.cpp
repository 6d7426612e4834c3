#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "acquisition/Fill.h"
#include "acquisition/OBDChannel.h"
#include "acquisition/SampleStore.h"
#include "platform/MemoryStatus.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/StoreFillParams.h"
#include "SyntheticBlocks.h"

namespace kvx {
namespace {

constexpr std::uint32_t kBlockUs = logger::kPacketDurationUs;

FillScale testScale() {
    FillScale scale;
    scale.plotLeft = 192;
    for (std::size_t i = 0; i < logger::kMaxChannels; ++i) {
        scale.zeroY[i] = 262 - 30 * static_cast<std::int32_t>(i);
        scale.voltsPerPixel[i] = (i % 2 ? 0.2 : 2.0) * 8 / 480;
    }
    return scale;
}

// --- A plain reference of one fill: every sample one step, as the display is defined ---

struct Reference {
    std::uint32_t count = 0;
    std::array<std::vector<PixelPoint>, logger::kMaxChannels> points;
    // Every block the walk stepped onto after its first one, with the column it was in.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entered;
    std::uint32_t endBlock = 0;  // where the walk stopped
    bool endHasData = false;     // false: it ran out of data
    std::int32_t began = 0;      // columns that began with data
};

std::int32_t referenceY(const FillScale& scale, std::uint32_t channel, std::uint16_t value) {
    const double volts = (static_cast<int>(value & 0x7FFF) - 6400) * 0.00625;
    return scale.zeroY[channel] - static_cast<std::int32_t>(std::trunc(volts / scale.voltsPerPixel[channel] + 0.5));
}

Reference referenceFill(const SampleBlock* ring, std::uint32_t w, std::uint32_t n, std::uint32_t t,
                        std::uint32_t columns, FillStart start, const FillScale& scale) {
    constexpr std::uint16_t empty = 65535;
    Reference out;
    const std::uint32_t spb = 3584 / n;
    const double p = 2.0 * n;
    const double step = static_cast<double>(t) / static_cast<double>(columns / 10);
    std::array<std::uint16_t, 8> mn;
    std::array<std::uint16_t, 8> mx;
    mn.fill(empty);
    mx.fill(empty);
    auto mergeOne = [](std::uint16_t& slot, std::uint16_t v, bool smaller) {
        if (slot == empty || (smaller ? v < slot : v > slot)) slot = v;
    };
    double acc = 0;
    std::uint32_t b = start.block;
    std::uint32_t s = start.sample;
    bool hasData = b != w;
    std::int64_t lastB = -1;
    std::int64_t lastS = -1;
    for (std::uint32_t u = 0; u < columns; ++u) {
        if (hasData) ++out.began;
        if (hasData && (b != lastB || s != lastS)) {
            lastB = b;
            lastS = s;
            const std::int32_t x = scale.plotLeft + static_cast<std::int32_t>(u) + 1;
            for (std::uint32_t i = 0; i < n; ++i) {
                if (mn[i] == empty) {
                    const std::int32_t y = referenceY(scale, i, ring[b].samples[s * n + i]);
                    out.points[i].push_back({x, y});
                    out.points[i].push_back({x, y});
                } else {
                    out.points[i].push_back({x, referenceY(scale, i, mn[i])});
                    out.points[i].push_back({x, referenceY(scale, i, mx[i])});
                }
            }
            out.count += 2;
        }
        mn.fill(empty);
        mx.fill(empty);
        acc += step;
        while (acc > p && hasData) {
            acc -= p;
            s += 1;
            if (s == spb) {
                s = 0;
                b = (b + 1) & 0x3FFF;
                if (b == w) {
                    hasData = false;
                    break;
                }
                out.entered.emplace_back(b, u);
                while (acc > 7168) {
                    for (std::uint32_t i = 0; i < n; ++i) {
                        mergeOne(mn[i], ring[b].minimum[i], true);
                        mergeOne(mx[i], ring[b].maximum[i], false);
                    }
                    acc -= 7168;
                    b = (b + 1) & 0x3FFF;
                    if (b == w) {
                        hasData = false;
                        break;
                    }
                    out.entered.emplace_back(b, u);
                }
            }
            if (hasData) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    mergeOne(mn[i], ring[b].samples[s * n + i], true);
                    mergeOne(mx[i], ring[b].samples[s * n + i], false);
                }
            }
        }
    }
    out.endBlock = b;
    out.endHasData = hasData;
    return out;
}

class FillTest : public ::testing::Test {
protected:
    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    test::RecordingEvents sink;
    // The view's OBD rows the fills write; they outlive the store's fill thread.
    std::unique_ptr<std::array<OBDChannel, kObdRows>> obdRows = std::make_unique<std::array<OBDChannel, kObdRows>>();
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>(memory, prompts, sink);
    FillPointArrays points;
    std::mt19937 random{4100};

    // Puts `count` blocks into the ring from slot `oldest` on, without the converter.
    void place(std::uint32_t oldest, std::uint32_t count, int channels,
               const std::function<SampleBlock(std::uint32_t)>& make) {
        for (std::uint32_t k = 0; k < count; ++k) store->ringData()[(oldest + k) & kRingMask] = make(k);
        store->setHeldRange(oldest, (oldest + count) & kRingMask);
        ASSERT_TRUE(store->setChannelCount(channels));
    }
    void placeRandom(std::uint32_t oldest, std::uint32_t count, int channels) {
        place(oldest, count, channels, [&](std::uint32_t) { return test::randomBlock(channels, random, 0, 0xFFFE); });
    }

    FillParams params(std::uint32_t t, std::uint64_t position, std::uint16_t columns) {
        FillParams p = test::storeFillParams(*store, &points);
        p.obdChannels = obdRows->data();
        p.usPerDivision = t;
        p.position = position;
        p.columns = columns;
        p.scale = testScale();
        return p;
    }

    void expectMatchesReference(FillParams p) {
        const FillStart start = findFillStart(p, {});
        const std::uint32_t count = runFill(p, {});
        const Reference ref =
            referenceFill(store->ringData(), p.writeIndex, p.channelCount, p.usPerDivision, p.columns, start, p.scale);
        ASSERT_EQ(count, ref.count);
        for (std::uint32_t i = 0; i < p.channelCount; ++i) {
            for (std::uint32_t k = 0; k < count; ++k) {
                ASSERT_EQ(points.channel[i][k], ref.points[i][k]) << "channel " << i << " point " << k;
            }
        }
    }

    // The index's finer levels change what a fill reads, never its points.
    void expectEveryIndexLevelMatchesReference(const FillParams& p) {
        for (IndexLevels levels : {IndexLevels::partsOnly, IndexLevels::cutsOnly, IndexLevels::none}) {
            SCOPED_TRACE(testing::Message() << "index levels " << static_cast<int>(levels));
            setFillIndexLevels(levels);
            expectMatchesReference(p);
        }
        setFillIndexLevels(IndexLevels::partsAndCuts);
    }
};

TEST_F(FillTest, OneChannelAtTenMillisecondsGivesTwoPointsPerColumn) {
    placeRandom(0, 1000, 1);
    FillParams p = params(10000, kLivePosition, 800);
    EXPECT_EQ(runFill(p, {}), 1600u);
    // Both points of column u at x = plot.left + u + 1; the minimum first.
    for (std::uint32_t u = 0; u < 800; ++u) {
        EXPECT_EQ(points.channel[0][2 * u].x, 192 + static_cast<std::int32_t>(u) + 1);
        EXPECT_EQ(points.channel[0][2 * u + 1].x, 192 + static_cast<std::int32_t>(u) + 1);
        if (u > 0) {
            EXPECT_GE(points.channel[0][2 * u].y, points.channel[0][2 * u + 1].y);  // y grows downwards
        }
    }
    // Column 0 shows the first sample only.
    EXPECT_EQ(points.channel[0][0], points.channel[0][1]);
}

TEST_F(FillTest, EightChannelsAtOneHundredMicrosecondsWriteOnlyEveryThirteenthColumnOrSo) {
    placeRandom(0, 100, 8);
    FillParams p = params(100, kLivePosition, 800);
    const std::uint32_t count = runFill(p, {});
    // Step 1.25 us against 16 us between two samples of a channel.
    // 799 x 1.25 / 16 = 62.4 sample steps after column 0: 63 columns with points.
    EXPECT_EQ(count, 126u);
    for (std::uint32_t k = 2; k < count; k += 2) {
        const int gap = points.channel[7][k].x - points.channel[7][k - 2].x;
        EXPECT_TRUE(gap == 12 || gap == 13) << gap;
    }
    expectMatchesReference(params(100, kLivePosition, 800));
}

TEST_F(FillTest, LiveScreenStartsByTheTimeRuleWithoutTrigger) {
    struct Case {
        std::uint32_t oldest;
        std::uint32_t held;
        std::uint32_t t;
        std::uint32_t expectedBack;  // blocks before the write index; 0 = at the oldest block
    };
    for (const Case c : {Case{0, 1000, 10000, 42}, Case{16000, 1000, 10000, 42},  // wraps past slot 16383
                         Case{5, 30, 10000, 0},                                   // fewer blocks than q
                         Case{0, 16383, 100, 29}, Case{0, 16383, 10000000, 13979}, Case{0, 13980, 10000000, 13979},
                         Case{0, 13978, 10000000, 0}}) {
        SCOPED_TRACE(testing::Message() << c.oldest << " " << c.held << " " << c.t);
        store->setHeldRange(c.oldest, (c.oldest + c.held) & kRingMask);
        FillParams p = params(c.t, kLivePosition, 800);
        const FillStart start = findFillStart(p, {});
        const std::uint32_t expected = c.expectedBack ? (p.writeIndex - c.expectedBack) & kRingMask : c.oldest;
        EXPECT_EQ(start.block, expected);
        EXPECT_EQ(start.sample, 0u);
    }
}

TEST_F(FillTest, BrowseScreenStartsAtThePositionClampedToTheHeldRange) {
    ASSERT_TRUE(store->setChannelCount(2));
    struct Case {
        std::uint64_t position;
        std::uint64_t windowStart;
        FillStart expected;  // relative to the oldest block
        bool atNewest;
    };
    const std::uint64_t t = 1000;  // the screen starts 5000 us before the position
    for (const Case c : {
             Case{5000, 0, {0, 0}, false},                          // S = 0
             Case{100, 0, {0, 0}, false},                           // P < 5T gives S = 0
             Case{5000 + 3 * kBlockUs + 400, 0, {3, 100}, false},   // sample = 400 / (2 x 2)
             Case{5000 + 3 * kBlockUs + 403, 0, {3, 100}, false},   // rounded down
             Case{5000 + 99 * kBlockUs + 7167, 0, {99, 1791}, false},
             Case{5000 + 100 * kBlockUs, 0, {0, 0}, true},          // past the data: the newest block
             Case{5000 + 900 * kBlockUs, 0, {0, 0}, true},
             Case{5000 + 10 * kBlockUs, 20 * kBlockUs, {0, 0}, false},  // before the window: the oldest
             Case{5000 + 25 * kBlockUs, 20 * kBlockUs, {5, 0}, false},
         }) {
        SCOPED_TRACE(c.position);
        store->setHeldRange(16300, (16300 + 100) & kRingMask);
        store->setWindowStart(c.windowStart);
        FillParams p = params(t, c.position, 800);
        const FillStart start = findFillStart(p, {});
        const std::uint32_t block = c.atNewest ? (p.writeIndex - 1) & kRingMask : (16300 + c.expected.block) & kRingMask;
        EXPECT_EQ(start.block, block);
        EXPECT_EQ(start.sample, c.atNewest ? 0u : c.expected.sample);
    }
}

TEST_F(FillTest, EmptyRingGivesNoPointsAndClearedObdRows) {
    OBDChannel& row = (*obdRows)[0];
    row.definition().pid = 0x0C;
    row.setActive(true);
    row.addSample(ObdSlot{0x0C, {1, 2, 3, 4}}, 5);
    ASSERT_GT(row.historyLength(), 0);
    for (std::uint64_t position : {kLivePosition, std::uint64_t{0}, std::uint64_t{123456789}}) {
        FillParams p = params(10000, position, 800);
        EXPECT_EQ(runFill(p, {}), 0u);
        EXPECT_EQ(row.historyLength(), 0);
        EXPECT_EQ(row.pointCount(), 0);
    }
}

TEST_F(FillTest, WholeBlocksInsideAColumnCountByTheirStoredExtremes) {
    // Flat samples, but stored extremes that no sample has: a column that spans
    // whole blocks shows the stored ones, columns inside one block do not.
    SampleBlock flat = test::makeBlock(1, [](std::uint32_t, std::uint32_t) { return std::uint16_t{6400}; });
    flat.minimum[0] = 6000;
    flat.maximum[0] = 6800;
    place(0, 16383, 1, [&](std::uint32_t) { return flat; });
    const FillScale scale = testScale();
    const std::int32_t yFlat = referenceY(scale, 0, 6400);
    const std::int32_t yLow = referenceY(scale, 0, 6000);
    const std::int32_t yHigh = referenceY(scale, 0, 6800);

    FillParams slow = params(10000000, kLivePosition, 2000);  // 50 ms per column, about 7 blocks
    ASSERT_EQ(runFill(slow, {}), 4000u);
    for (std::uint32_t u = 1; u < 2000; ++u) {
        ASSERT_EQ(points.channel[0][2 * u].y, yLow) << u;
        ASSERT_EQ(points.channel[0][2 * u + 1].y, yHigh) << u;
    }
    FillParams fast = params(10000, kLivePosition, 800);  // 125 us per column
    ASSERT_EQ(runFill(fast, {}), 1600u);
    for (std::uint32_t k = 0; k < 1600; ++k) ASSERT_EQ(points.channel[0][k].y, yFlat) << k;
}

TEST_F(FillTest, MatchesThePlainReferenceOnRandomData) {
    struct Case {
        int channels;
        std::uint32_t oldest;
        std::uint32_t held;
        std::uint32_t t;
        std::uint16_t columns;
        std::uint64_t position;
    };
    const Case cases[] = {
        {1, 0, 2000, 10000, 800, kLivePosition},
        {1, 16000, 1000, 1000000, 2000, 5000000 + 7 * kBlockUs + 1234},  // runs out of data mid-screen
        {2, 100, 500, 100, 650, 500 + 17 * kBlockUs + 999},
        {2, 0, 3000, 2500, 1000, 12500 + 1000 * kBlockUs},
        {4, 15000, 2000, 250000, 1200, kLivePosition},
        {4, 7, 900, 5000, 50, 25000 + 100 * kBlockUs + 7000},
        {8, 0, 16383, 10000000, 2000, kLivePosition},
        {8, 16000, 1000, 100, 800, kLivePosition},
        {8, 3, 2000, 25000, 1900, 125000 + 300 * kBlockUs + 7167},
        {8, 10000, 4000, 2500000, 1050, 12500000 + 200 * kBlockUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.channels << " T " << c.t << " C " << c.columns);
        placeRandom(c.oldest, c.held, c.channels);
        // Every variant of the vector code gives the same points, with the
        // block index and with the blocks' own extremes.
        for (FillVectorCode code : {FillVectorCode::Widest, FillVectorCode::Sse2, FillVectorCode::Scalar}) {
            SCOPED_TRACE(static_cast<int>(code));
            setFillVectorCode(code);
            expectMatchesReference(params(c.t, c.position, c.columns));
            FillParams withoutIndex = params(c.t, c.position, c.columns);
            withoutIndex.index = nullptr;
            expectMatchesReference(withoutIndex);
        }
        setFillVectorCode(FillVectorCode::Widest);
        expectEveryIndexLevelMatchesReference(params(c.t, c.position, c.columns));
    }
}

TEST_F(FillTest, ColumnEndingExactlyOnABlockBoundaryMatchesThePlainReference) {
    // Here what is left of a column after a block is exactly one block: that
    // block is walked sample by sample, so the column ends on its last sample
    // and the next block's first sample belongs to the next column. Every block
    // is flat at a value that rises from block to block, so a column that took
    // one sample too many shows a higher maximum.
    struct Case {
        int channels;
        std::uint32_t held;
        std::uint32_t t;
        std::uint16_t columns;
    };
    const Case cases[] = {
        {1, 1000, 500000, 500},
        {1, 1000, 1000000, 1000},
        {2, 3000, 2500000, 2000},
        {4, 3000, 5000000, 1000},
        {8, 16383, 10000000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.channels << " T " << c.t << " C " << c.columns);
        const std::uint32_t rise = 28000 / c.held;  // several pixels a block on the 2 V/div channels too
        place(0, c.held, c.channels, [&](std::uint32_t k) {
            const auto v = static_cast<std::uint16_t>(1000 + rise * k);
            return test::makeBlock(c.channels, [v](std::uint32_t, std::uint32_t) { return v; });
        });
        expectMatchesReference(params(c.t, kLivePosition, c.columns));
        FillParams withoutIndex = params(c.t, kLivePosition, c.columns);
        withoutIndex.index = nullptr;
        expectMatchesReference(withoutIndex);
    }
}

TEST_F(FillTest, ColumnBoundariesInsideAndOnTheEdgesOfBlockPartsMatchThePlainReference) {
    // The index keeps each eighth of a block (448 flat samples, 896 us at any
    // channel count) by its extremes, and for each cut what lies before and
    // after it; a column takes whole stretches from there and reads only the
    // samples of the stretch its boundary cuts. Samples rise one by one, with
    // rare spikes both ways, so a column that took a sample or a stretch too
    // many or too few shows other extremes.
    constexpr std::uint32_t kPartUs = kBlockUs / kBlockParts;
    constexpr std::uint32_t kCutUs = kBlockUs / kBlockCuts;
    struct Case {
        std::uint32_t t;
        std::uint16_t columns;
        std::uint32_t offsetUs;  // where the screen starts after the start of a block
    };
    const Case cases[] = {
        {kPartUs * 100, 1000, 0},                    // every boundary on a part edge
        {kPartUs * 300, 1000, 0},                    // three whole parts a column
        {(kBlockUs + kPartUs) * 100, 1000, 0},       // a block and a part: edges across blocks
        {(kBlockUs + kPartUs) * 100, 1000, 448},     // the same, half a part late
        {100000, 1000, 130},                         // inside parts
        {1000000, 2000, 5000},                       // inside parts, across blocks
        {kPartUs * 700 + 16, 1000, 32},              // just after part edges
        {10000000, 2000, 0},                         // ten seconds a division
        {(kBlockUs + kCutUs) * 100, 1000, 0},        // a block and a cut: every boundary on a cut edge
        {(kBlockUs + kCutUs) * 100, 1000, 112},      // the same, half a cut late
        {(2 * kBlockUs - kCutUs) * 100, 1000, 16},   // edges just after the last cut of a block
        {kCutUs * 100 + 2000, 1000, 200},            // shorter than a part, across cut edges
    };
    for (const int channels : {1, 2, 4, 8}) {
        const auto spb = static_cast<std::uint32_t>(logger::kSamplesPerPacket) / static_cast<std::uint32_t>(channels);
        place(0, 8000, channels, [&](std::uint32_t k) {
            return test::makeBlock(channels, [&](std::uint32_t sample, std::uint32_t channel) {
                const std::uint32_t at = k * spb + sample;
                if ((at * 31 + channel * 7) % 1009 == 0) return static_cast<std::uint16_t>(0x7FF0);
                if ((at * 37 + channel * 11) % 1013 == 0) return static_cast<std::uint16_t>(50);
                return static_cast<std::uint16_t>(1000 + (at * 5 + channel * 977) % 30000);
            });
        });
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "N " << channels << " T " << c.t << " C " << c.columns << " +"
                                            << c.offsetUs);
            const std::uint64_t position = 5ull * c.t + 40ull * kBlockUs + c.offsetUs;
            for (FillVectorCode code : {FillVectorCode::Widest, FillVectorCode::Sse2, FillVectorCode::Scalar}) {
                SCOPED_TRACE(static_cast<int>(code));
                setFillVectorCode(code);
                expectMatchesReference(params(c.t, position, c.columns));
                FillParams withoutIndex = params(c.t, position, c.columns);
                withoutIndex.index = nullptr;
                expectMatchesReference(withoutIndex);
            }
            setFillVectorCode(FillVectorCode::Widest);
            expectEveryIndexLevelMatchesReference(params(c.t, position, c.columns));
        }
    }
}

TEST_F(FillTest, ColumnsAreLimitedToWhatThePointArraysHold) {
    store->setHeldRange(0, 16383);
    FillParams p = params(10000000, kLivePosition, 3000);
    EXPECT_EQ(runFill(p, {}), 2000u * 2);  // 2000 columns at most
    FillParams none = params(10000, kLivePosition, 5);  // no plot ten divisions wide
    EXPECT_EQ(runFill(none, {}), 0u);
}

// --- Seams: trigger search and windowed reload ---

struct FixedTrigger final : FillTriggerSearch {
    std::optional<FillStart> answer;
    int calls = 0;
    std::optional<FillStart> liveStart(const FillParams&) override {
        ++calls;
        return answer;
    }
};

TEST_F(FillTest, LiveFillAsksTheTriggerSearchOnlyBelowFiveHundredMillisecondsPerDivision) {
    store->setHeldRange(0, 5000);
    FixedTrigger trigger;
    trigger.answer = FillStart{1234, 56};
    FillHooks hooks;
    hooks.trigger = &trigger;
    FillParams p = params(250000, kLivePosition, 800);
    FillStart start = findFillStart(p, hooks);
    EXPECT_EQ(start.block, 1234u);
    EXPECT_EQ(start.sample, 56u);
    EXPECT_EQ(trigger.calls, 1);

    // A disabled trigger answers nothing: the time rule applies.
    trigger.answer.reset();
    start = findFillStart(p, hooks);
    EXPECT_EQ(start.block, (5000u - (10 * 250000u + 200000u) / 7168 - 1) & kRingMask);
    EXPECT_EQ(trigger.calls, 2);

    trigger.answer = FillStart{1, 1};
    FillParams slow = params(500000, kLivePosition, 800);
    EXPECT_NE(findFillStart(slow, hooks).block, 1u);
    FillParams browse = params(10000, 50000, 800);
    EXPECT_EQ(findFillStart(browse, hooks).block, 0u);
    EXPECT_EQ(trigger.calls, 2);
}

struct WindowLoader final : FillWindowReloader {
    std::vector<std::uint64_t> asked;
    bool reloadWindow(std::uint64_t position, FillParams& params) override {
        asked.push_back(position);
        const std::uint64_t first = position / 7168;
        params.oldestIndex = 0;
        params.writeIndex = 100;
        params.windowStart = first * 7168;
        return true;
    }
};

TEST_F(FillTest, BrowsingOutsideTheWindowReloadsUnderTheBufferLock) {
    ASSERT_TRUE(store->setChannelCount(1));
    store->setHeldRange(0, 100);
    WindowLoader loader;
    FillHooks hooks;
    hooks.reloader = &loader;
    hooks.bufferLock = &store->bufferLock();

    // Inside the window: no reload.
    FillParams inside = params(1000, 5000 + 10 * kBlockUs, 800);
    EXPECT_EQ(findFillStart(inside, hooks).block, 10u);
    EXPECT_TRUE(loader.asked.empty());

    // The screen ends past the window: reload from S, then start within the new window.
    FillParams past = params(1000, 5000 + 500 * kBlockUs + 100, 800);
    const FillStart start = findFillStart(past, hooks);
    ASSERT_EQ(loader.asked.size(), 1u);
    EXPECT_EQ(loader.asked[0], 500 * kBlockUs + 100);
    EXPECT_EQ(past.windowStart, 500u * kBlockUs);
    EXPECT_EQ(start.block, 0u);
    EXPECT_EQ(start.sample, 50u);
    EXPECT_EQ(store->bufferLock().count(), 1);  // released again

    // With the buffer lock held elsewhere the fill goes on with the blocks it has (after 10 s).
}

// --- OBD rows during a fill ---

std::int32_t firstByte(const ObdPanelDefinition&, const ObdSlot& answer, const Rect&) { return answer.data[0]; }

ObdSlot answer(std::uint8_t pid, std::uint8_t a) { return ObdSlot{pid, {a, 0, 0, 0}}; }

TEST_F(FillTest, ObdRowsGetTheNearestEarlierAnswerThenEveryAnswerAtItsColumn) {
    std::array<std::vector<std::pair<std::uint32_t, ObdSlot>>, 64> slots;  // block -> answers
    slots[7] = {{0, answer(0x0C, 11)}};
    slots[9] = {{0, answer(0x0D, 22)}, {1, answer(0x0C, 12)}, {2, answer(0x0C, 99)}};  // nearest for 0C: 12
    slots[12] = {{3, answer(0x0C, 13)}};
    slots[30] = {{4, answer(0x0C, 14)}, {5, answer(0x11, 77)}};  // after the screen; 11 belongs to no row
    place(0, 40, 1, [&](std::uint32_t b) {
        SampleBlock block = test::makeBlock(1, [](std::uint32_t, std::uint32_t) { return std::uint16_t{6400}; });
        for (const auto& [index, slot] : slots[b]) block.obd[index] = slot;
        return block;
    });
    for (OBDChannel& row : *obdRows) row.setPositionDecoder(&firstByte);
    auto& rows = *obdRows;
    rows[0].definition().pid = 0x0C;
    rows[0].setActive(true);
    rows[1].definition().pid = 0x0D;
    rows[1].setActive(true);

    // Screen from block 10, sample 0; 125 us per column.
    FillParams p = params(10000, 50000 + 10 * kBlockUs, 800);
    ASSERT_EQ(runFill(p, {}), 1600u);

    // Block 12 is entered in column 114: 62.5 samples per column reach sample 7168 there.
    const auto h = [&rows](int u) { return rows[0].historyAt(u); };
    ASSERT_EQ(rows[0].historyLength(), 801);
    EXPECT_EQ(h(0).data[0], 12);
    for (int u = 1; u < 114; ++u) ASSERT_EQ(h(u).data[0], 12) << u;
    for (int u = 114; u < 800; ++u) ASSERT_EQ(h(u).data[0], 13) << u;
    EXPECT_EQ(h(800).data[0], 14);  // offered after the columns at J = 800
    // Staircase: one point at column 0, then a step and a level per answer.
    ASSERT_EQ(rows[0].pointCount(), 5);
    const auto& pts = rows[0].points();
    const int left = rows[0].inner().left;
    EXPECT_EQ(pts[0], (PixelPoint{left + 1, 12}));
    EXPECT_EQ(pts[1], (PixelPoint{left + 115, 12}));
    EXPECT_EQ(pts[2], (PixelPoint{left + 115, 13}));
    EXPECT_EQ(pts[3], (PixelPoint{left + 801, 13}));
    EXPECT_EQ(pts[4], (PixelPoint{left + 801, 14}));

    ASSERT_EQ(rows[1].historyLength(), 1);
    EXPECT_EQ(rows[1].historyAt(0).data[0], 22);
    for (std::size_t k = 2; k < kObdRows; ++k) EXPECT_EQ(rows[k].historyLength(), 0);

    // The next fill rebuilds the rows from scratch.
    FillParams again = params(10000, 50000 + 10 * kBlockUs, 800);
    ASSERT_EQ(runFill(again, {}), 1600u);
    EXPECT_EQ(rows[0].historyLength(), 801);
    EXPECT_EQ(rows[0].pointCount(), 5);
}

// The value text at cursor A reads the history entry at the cursor's column
// minus one; it must be the answer whose level the step graph shows at that
// column, at every time base, also where many answers share one column.
TEST_F(FillTest, ObdHistoryAtEachColumnIsTheLevelTheStepGraphShows) {
    constexpr std::uint32_t kHeld = 15000;
    place(0, kHeld, 1, [](std::uint32_t b) {
        SampleBlock block = test::makeBlock(1, [](std::uint32_t, std::uint32_t) { return std::uint16_t{6400}; });
        // A ramping speed, one answer in every block, two in every third.
        block.obd[0] = answer(0x0D, static_cast<std::uint8_t>(b / 60));
        if (b % 3 == 0) block.obd[1] = answer(0x0D, static_cast<std::uint8_t>(b / 60 + 1));
        return block;
    });
    auto& rows = *obdRows;
    for (OBDChannel& row : rows) row.setPositionDecoder(&firstByte);
    rows[0].definition().pid = 0x0D;
    rows[0].setActive(true);
    for (const std::uint32_t t : {100u, 10000u, 100000u, 1000000u}) {
        SCOPED_TRACE(testing::Message() << t << " us/div");
        FillParams p = params(t, 5 * std::uint64_t{t} + 10 * kBlockUs, 800);
        runFill(p, {});
        const OBDChannel& row = rows[0];
        const auto& pts = row.points();
        const int left = row.inner().left;
        std::int32_t k = 0;
        for (int x = 1; x < 800; ++x) {
            // The graph's level at the cursor's pixel: its last point at or left of it.
            while (k + 1 < row.pointCount() && pts[static_cast<std::size_t>(k + 1)].x <= left + x) ++k;
            if (pts[static_cast<std::size_t>(k)].x > left + x) continue;  // no answer drawn yet
            ASSERT_EQ(row.historyAt(x - 1).data[0], pts[static_cast<std::size_t>(k)].y) << "x " << x;
        }
    }
}

// --- The OBD rows against a plain reference ---

// Depends on every data byte, the row's PID and its rectangle, so that an
// answer given to the wrong row, at the wrong place or with a position kept
// from another row shows.
std::int32_t mixedY(const ObdPanelDefinition& definition, const ObdSlot& answer, const Rect& inner) {
    return inner.top + definition.pid + 3 * answer.data[0] + 5 * answer.data[1] + 7 * answer.data[2] +
           11 * answer.data[3];
}

// How the fill is defined to feed the rows, with plain addSample to every row:
// before the columns each row starts with the nearest answer at or before the
// first block, every block the walk steps onto gives its answers at the column
// the walk is in, and after the columns the answers after the screen continue
// the rows up to J.
void referenceRows(std::array<OBDChannel, kObdRows>& rows, const SampleBlock* ring, std::uint32_t r,
                   std::uint32_t w, FillStart start, std::int32_t columns, const Reference& ref) {
    for (OBDChannel& row : rows) row.clearHistory();
    if (start.block == w) return;
    const auto everyShownRowHas = [&rows](std::int32_t entries) {
        for (const OBDChannel& row : rows)
            if (row.shows() && row.historyLength() < entries) return false;
        return true;
    };
    bool anyShown = false;
    for (const OBDChannel& row : rows) anyShown = anyShown || row.shows();
    if (!anyShown) return;
    for (std::uint32_t b = start.block; b != w; b = (b - 1) & kRingMask) {
        for (const ObdSlot& slot : ring[b].obd)
            for (OBDChannel& row : rows)
                if (row.historyLength() == 0) row.addSample(slot, 0);
        if (everyShownRowHas(1) || b == r) break;
    }
    for (const auto& [b, u] : ref.entered)
        for (const ObdSlot& slot : ring[b].obd)
            for (OBDChannel& row : rows) row.addSample(slot, static_cast<std::int32_t>(u));
    if (!ref.endHasData) return;
    for (std::uint32_t b = ref.endBlock; b != w; b = (b + 1) & kRingMask) {
        for (const ObdSlot& slot : ring[b].obd)
            for (OBDChannel& row : rows)
                if (row.historyLength() < columns) row.addSample(slot, ref.began);
        if (everyShownRowHas(ref.began)) break;
    }
}

void expectSameRow(const OBDChannel& got, const OBDChannel& want) {
    ASSERT_EQ(got.historyLength(), want.historyLength());
    for (std::int32_t u = -1; u <= want.historyLength(); ++u) {
        const ObdSlot a = got.historyAt(u);
        const ObdSlot b = want.historyAt(u);
        ASSERT_EQ(a.pid, b.pid) << "column " << u;
        ASSERT_EQ(a.data, b.data) << "column " << u;
    }
    ASSERT_EQ(got.pointCount(), want.pointCount());
    for (std::int32_t k = 0; k < want.pointCount(); ++k)
        ASSERT_EQ(got.points()[static_cast<std::size_t>(k)], want.points()[static_cast<std::size_t>(k)]) << "point " << k;
}

TEST_F(FillTest, ObdRowsMatchThePlainReferenceOnRandomAnswers) {
    // Two rows share PID 0C, an inactive row still takes 05, 2F belongs to no
    // row, and a shown row of PID 0 takes nothing. Answers come in random
    // slots of a fifth of the blocks, their data from a few values so that
    // repeats occur.
    struct RowSetup {
        std::uint8_t pid;
        bool active;
    };
    const std::array<RowSetup, kObdRows> setup = {
        RowSetup{0x0C, true}, {0x0D, true}, {0x0C, true}, {0x05, false},
        {0x11, true},         {0x00, true}, {0x00, false}, {0x10, true},
    };
    const std::array<std::uint8_t, 6> pids = {0x0C, 0x0D, 0x05, 0x11, 0x2F, 0x10};
    std::array<OBDChannel, kObdRows> want;
    auto& rows = *obdRows;
    for (std::size_t k = 0; k < kObdRows; ++k) {
        for (OBDChannel* row : {&rows[k], &want[k]}) {
            row->definition().pid = setup[k].pid;
            row->setActive(setup[k].active);
            const auto top = static_cast<std::int32_t>(500 + 40 * k);
            row->setRectangles(Rect{0, top, 2200, top + 38}, Rect{0, top, 190, top + 38},
                               Rect{192, top, 2200, top + 38}, Rect{193 + static_cast<std::int32_t>(k), top + 2, 2199, top + 36});
            row->setPositionDecoder(&mixedY);
        }
    }
    const auto withAnswers = [&](std::uint32_t count, std::uint32_t oldest) {
        place(oldest, count, 8, [&](std::uint32_t) {
            SampleBlock block = test::randomBlock(8, random);
            block.obd = {};
            if (random() % 5 == 0) {
                const std::uint32_t answers = 1 + random() % 3;
                for (std::uint32_t a = 0; a < answers; ++a) {
                    const auto value = static_cast<std::uint8_t>(random() % 3);
                    block.obd[random() % kObdSlotsPerBlock] =
                        ObdSlot{pids[random() % pids.size()], {value, static_cast<std::uint8_t>(value * 7), 1, 2}};
                }
            }
            return block;
        });
    };
    struct Case {
        std::uint32_t oldest;
        std::uint32_t held;
        std::uint32_t t;
        std::uint16_t columns;
        std::uint64_t position;
    };
    const Case cases[] = {
        {5000, 16383, 10000000, 2000, kLivePosition},  // the whole ring, across its end
        {5000, 16383, 1000000, 2000, kLivePosition},
        {5000, 16383, 10000, 800, kLivePosition},
        {5000, 16383, 100, 2000, kLivePosition},       // many columns per block
        {5000, 16383, 2500000, 1050, 12500000 + 9000 * kBlockUs + 3000},  // answers after the screen
        {5000, 16383, 1000000, 2000, 5000000},         // the screen starts at the oldest block
        {16000, 1000, 1000000, 2000, 5000000 + 7 * kBlockUs + 1234},  // runs out of data mid-screen
    };
    std::uint32_t placedOldest = 1;
    std::uint32_t placedHeld = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "T " << c.t << " C " << c.columns << " held " << c.held);
        if (c.oldest != placedOldest || c.held != placedHeld) withAnswers(c.held, c.oldest);
        placedOldest = c.oldest;
        placedHeld = c.held;
        // With the index and the kept positions (as the store's requests
        // give them), with the index alone, and from the blocks themselves.
        for (const int variant : {0, 1, 2}) {
            SCOPED_TRACE(variant);
            FillParams p = params(c.t, c.position, c.columns);
            if (variant >= 1) p.answerPositions = nullptr;
            if (variant == 2) p.index = nullptr;
            const FillStart start = findFillStart(p, {});
            // Twice: what a fill keeps from the last one must not change the next.
            for (int fill = 0; fill < 2; ++fill) {
                runFill(p, {});
                const Reference ref = referenceFill(store->ringData(), p.writeIndex, p.channelCount,
                                                    p.usPerDivision, p.columns, start, p.scale);
                referenceRows(want, store->ringData(), p.oldestIndex, p.writeIndex, start, c.columns, ref);
                for (std::size_t k = 0; k < kObdRows; ++k) {
                    SCOPED_TRACE(testing::Message() << "row " << k << " fill " << fill);
                    expectSameRow(rows[k], want[k]);
                }
            }
        }
    }
}

// What a fill keeps of the answers' positions must never show once the rows
// or the answers have changed: every change below is followed by a fill that
// must match a fresh decoding of every answer.
std::int32_t otherY(const ObdPanelDefinition& definition, const ObdSlot& answer, const Rect& inner) {
    return inner.bottom - definition.pid - answer.data[0];
}

TEST_F(FillTest, KeptObdPositionsFollowRowsAnswersAndLoads) {
    auto& rows = *obdRows;
    std::array<OBDChannel, kObdRows> want;
    const std::array<std::uint8_t, kObdRows> pids = {0x0C, 0x0D, 0x05, 0x11, 0x04, 0x0F, 0x10, 0x0B};
    const auto forBoth = [&](std::size_t k, const std::function<void(OBDChannel&)>& change) {
        change(rows[k]);
        change(want[k]);
    };
    for (std::size_t k = 0; k < kObdRows; ++k)
        forBoth(k, [&](OBDChannel& row) {
            row.definition().pid = pids[k];
            row.setActive(true);
            const auto top = static_cast<std::int32_t>(500 + 40 * k);
            row.setRectangles(Rect{0, top, 2200, top + 38}, Rect{0, top, 190, top + 38}, Rect{192, top, 2200, top + 38},
                              Rect{193, top + 2, 2199, top + 36});
            row.setPositionDecoder(&mixedY);
        });
    // Every block answers in all eight slots, so that two loads of a full
    // ring write more answers than the log holds and its positions come round.
    std::uint8_t tag = 0;
    const auto load = [&](std::uint32_t oldest, std::uint32_t count) {
        ++tag;
        place(oldest, count, 8, [&](std::uint32_t k) {
            SampleBlock block = test::makeBlock(8, [](std::uint32_t, std::uint32_t) { return std::uint16_t{6400}; });
            for (std::size_t slot = 0; slot < kObdSlotsPerBlock; ++slot)
                block.obd[slot] = ObdSlot{pids[(k + slot) % pids.size()],
                                          {static_cast<std::uint8_t>(k), tag, static_cast<std::uint8_t>(slot), 0}};
            return block;
        });
    };
    const auto expectFresh = [&](const char* after) {
        SCOPED_TRACE(after);
        FillParams p = params(10000000, kLivePosition, 2000);
        const FillStart start = findFillStart(p, {});
        runFill(p, {});
        const Reference ref = referenceFill(store->ringData(), p.writeIndex, p.channelCount, p.usPerDivision,
                                            p.columns, start, p.scale);
        referenceRows(want, store->ringData(), p.oldestIndex, p.writeIndex, start, 2000, ref);
        for (std::size_t k = 0; k < kObdRows; ++k) {
            SCOPED_TRACE(testing::Message() << "row " << k);
            ASSERT_GT(want[k].historyLength(), 1);
            expectSameRow(rows[k], want[k]);
        }
    };
    load(0, 16383);
    expectFresh("the first fill");
    expectFresh("a second fill of the same answers");
    forBoth(2, [](OBDChannel& row) { row.definition().pid = 0x0D; });  // two rows of 0D now, none of 05
    expectFresh("a row's PID");
    forBoth(2, [](OBDChannel& row) { row.definition().pid = 0x05; });
    forBoth(3, [](OBDChannel& row) { row.definition().valueIndex = 1; });
    expectFresh("a row's value index");
    forBoth(4, [](OBDChannel& row) { row.definition().upperEnd = 77.0; });
    expectFresh("a row's range");
    forBoth(5, [](OBDChannel& row) {
        Rect inner = row.inner();
        inner.top += 3;
        row.setRectangles(row.row(), row.label(), row.graph(), inner);
    });
    expectFresh("a row's inner rectangle");
    forBoth(6, [](OBDChannel& row) { row.setPositionDecoder(&otherY); });
    expectFresh("a row's position decoder");
    load(0, 16383);
    expectFresh("a file load over the same slots");
    load(0, 16383);
    expectFresh("a second load: the log's positions came round");
    // New blocks overwrite the oldest slots of the full ring.
    for (std::uint32_t k = 0; k < 3000; ++k) {
        SampleBlock block = test::makeBlock(8, [](std::uint32_t, std::uint32_t) { return std::uint16_t{6400}; });
        block.obd[k % kObdSlotsPerBlock] = ObdSlot{pids[k % pids.size()], {static_cast<std::uint8_t>(k >> 3), 99, 0, 1}};
        ASSERT_TRUE(store->appendBlock(block));
    }
    expectFresh("appended blocks over the oldest slots");
    store->clear();
    load(100, 16000);
    expectFresh("a clear and a new load");
}

}  // namespace
}  // namespace kvx
