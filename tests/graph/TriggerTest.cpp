#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "acquisition/TriggerSearch.h"
#include "graph/TriggerMarkers.h"
#include "graph/ViewCommands.h"

namespace kvx {
namespace {

constexpr std::uint32_t kMask = 0x3FFF;
constexpr std::uint32_t kSlots = 16384;

// --- Markers -----------------------------------------------------------------------

// Size changes and OBD row count changes place the marker from the time; back
// and forth fifty times it ends where it began, at every time base and offset.
TEST(TriggerTimeMarker, RepeatedRelayoutsNeverWalkTheMarker) {
    struct Case {
        int timeBase;
        int offset;  // marker pixels right of the centre at 1024 x 768
    };
    const Case cases[] = {{6, 100}, {6, -217}, {0, 313}, {0, -1}, {10, 7}, {3, -320}, {15, 324}};
    for (const Case& c : cases) {
        GraphViewState state;
        CGraphLayout layout;
        view::applyClientSize(state, layout, 1024, 768, nullptr);
        view::defaultView(state, layout, nullptr, nullptr);
        view::setTimeBase(state, layout, c.timeBase);
        const int cx = (layout.plot().left + layout.plot().right) / 2;
        trigger::setTimeMarkerX(state, layout, cx + c.offset);
        const int startX = state.triggerTimeMarkerX;
        const std::int32_t startTime = state.triggerTimeUs;
        for (int i = 0; i < 50; ++i) {
            view::applyClientSize(state, layout, 1300 + (i % 3) * 517, 900, nullptr);
            view::changeObdRowCount(state, layout, 1 + i % 8, nullptr, nullptr);
            view::applyClientSize(state, layout, 1024, 768, nullptr);
        }
        EXPECT_EQ(state.triggerTimeMarkerX, startX) << c.timeBase << " " << c.offset;
        EXPECT_EQ(state.triggerTimeUs, startTime);
    }
}

TEST(TriggerTimeMarker, TimeBaseChangeKeepsTheMarkerAndScalesTheTime) {
    GraphViewState state;
    CGraphLayout layout;
    view::applyClientSize(state, layout, 1024, 768, nullptr);
    trigger::setTimeMarkerX(state, layout, 517 + 65);  // one division right at 650 pixels
    EXPECT_EQ(state.triggerTimeUs, 10000);
    view::setTimeBase(state, layout, 9);
    EXPECT_EQ(state.triggerTimeMarkerX, 582);
    EXPECT_EQ(state.triggerTimeUs, 100000);
    view::defaultView(state, layout, nullptr, nullptr);
    EXPECT_EQ(state.triggerTimeMarkerX, 517);
    EXPECT_EQ(state.triggerTimeUs, 0);
}

// The dialog opens with the record's level while it lies on the plot, and with
// the middle of the source's visible range when it lies off it (a zero line
// moved, a range changed since the level was set).
TEST(TriggerDialogLevel, OffThePlotItOpensInTheMiddleOfTheSourcesRange) {
    struct Case {
        const char* name;
        int source;
        int zeroFromCentre;  // the source's zero line, pixels below the plot's centre
        int voltsPerDivIndex;  // into kVoltsPerDiv
        double level;
        bool moves;
    };
    constexpr double kVoltsPerDiv[] = {0.2, 0.5, 2.0, 5.0};
    const Case cases[] = {
        {"on the plot", 0, 0, 2, 1.5, false},
        {"near the plot's top", 1, 0, 2, 7.9, false},
        {"above it", 1, 0, 2, 8.3, true},
        {"below it: 0 V with the zero line under the plot", 0, 400, 0, 0.0, true},
        {"another source at its own scale", 3, -120, 3, -45.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphViewState state;
        CGraphLayout layout;
        view::applyClientSize(state, layout, 1024, 768, nullptr);
        view::defaultView(state, layout, nullptr, nullptr);
        const Rect& plot = layout.plot();
        const int centre = (plot.top + plot.bottom) / 2;
        ChannelView& source = state.channels[static_cast<std::size_t>(c.source)];
        source.voltsPerDiv = kVoltsPerDiv[c.voltsPerDivIndex];
        source.zeroY = centre + c.zeroFromCentre;
        TriggerSettings settings = state.trigger;
        settings.source = c.source;
        settings.level = c.level;
        settings.rawLevel = trigger::rawLevelOf(c.level);
        trigger::setTrigger(state, layout, settings);

        const TriggerSettings opened = trigger::dialogSettings(state, layout);
        if (!c.moves) {
            EXPECT_EQ(opened, state.trigger);
            continue;
        }
        EXPECT_NEAR(opened.markerY, centre, 1) << opened.level << " V";
        EXPECT_EQ(opened.rawLevel, trigger::rawLevelOf(opened.level));
        EXPECT_EQ(opened.source, c.source);
        EXPECT_EQ(state.trigger.level, c.level);  // the view keeps its record until OK
    }
}

// --- Search ------------------------------------------------------------------------

// A full ring of blocks whose source values are computed from a sample's
// place in time, so that a search can be followed by plain arithmetic.
class RingFixture : public ::testing::Test {
protected:
    std::unique_ptr<SampleBlock[]> mRing{new SampleBlock[kSlots]};

    std::uint32_t spb(std::uint32_t n) const { return static_cast<std::uint32_t>(logger::kSamplesPerPacket) / n; }

    // Sample g (counted from the oldest block) of every channel c gets value(g, c).
    template <class Value>
    void fill(std::uint32_t oldest, std::uint32_t held, std::uint32_t n, Value value) {
        for (std::uint32_t i = 0; i < held; ++i) {
            SampleBlock& block = mRing[(oldest + i) & kMask];
            for (std::uint32_t j = 0; j < spb(n); ++j)
                for (std::uint32_t c = 0; c < n; ++c)
                    block.samples[std::size_t{j} * n + c] = value(std::uint64_t{i} * spb(n) + j, c);
        }
    }
    trigger::RingView view(std::uint32_t oldest, std::uint32_t held, std::uint32_t n) const {
        return {mRing.get(), (oldest + held) & kMask, oldest, n};
    }
};

// The same walk over a plain sample count from the oldest block: what the
// search's block and sample arithmetic must come to, across the ring's wrap too.
std::uint64_t referenceTriggerIndex(const std::function<std::uint16_t(std::uint64_t)>& value, std::uint64_t held,
                                    std::uint32_t n, const TriggerSettings& s, std::uint64_t t, std::int64_t time) {
    const std::uint64_t p = 2u * n;
    const std::uint64_t perBlock = logger::kSamplesPerPacket / n;
    const std::uint64_t d = static_cast<std::uint64_t>(static_cast<std::int64_t>(5 * t + 200000) - time);
    // The sample the walk starts at: d microseconds before the end, in whole samples of its block.
    const std::uint64_t blocksBack = d / 7168 + 1;
    std::uint64_t g = (held - blocksBack) * perBlock + perBlock - (d % 7168) / p - 1;
    std::uint64_t budget = 10 * t;
    bool armed = false;
    const bool rising = s.edge == TriggerEdge::Rising;
    for (;;) {
        const std::uint16_t v = value(g) & 0x7FFF;
        if (rising ? (!armed && v > s.rawLevel) : (!armed && v < s.rawLevel)) armed = true;
        else if (armed && (rising ? v < s.rawLevel : v > s.rawLevel)) return g;
        if (budget < p) return g;
        budget -= p;
        if (g == 0) return 0;
        --g;
    }
}

TEST_F(RingFixture, SearchAgreesWithAPlainSampleCountAcrossTheWrap) {
    std::mt19937 random(4100);
    for (int round = 0; round < 16; ++round) {
        const std::uint32_t n = 1u << (random() % 4);
        const std::uint32_t oldest = random() % kSlots;
        const std::uint32_t held = 600 + random() % 15000;
        const std::uint32_t period = 500 + random() % 20000;  // samples of the sawtooth
        const std::uint32_t source = random() % n;
        auto value = [period](std::uint64_t g) { return static_cast<std::uint16_t>(4400 + (g % period) * 4000 / period); };
        fill(oldest, held, n, [&](std::uint64_t g, std::uint32_t c) {
            return c == source ? value(g) : static_cast<std::uint16_t>((g * 31 + c) & 0x7FFF);
        });
        TriggerSettings s;
        s.source = static_cast<std::int32_t>(source);
        s.edge = random() % 2 ? TriggerEdge::Rising : TriggerEdge::Falling;
        s.rawLevel = static_cast<std::uint16_t>(4500 + random() % 3800);
        const std::uint32_t t = kTimeBaseTable[random() % 11].usPerDiv;
        if (std::uint64_t{held} * 7168 < 10 * std::uint64_t{t} + 200000) continue;
        const auto time = static_cast<std::int32_t>(static_cast<int>(random() % (10 * t)) - static_cast<int>(5 * t));

        const trigger::RingPosition found = trigger::findTriggerPoint(view(oldest, held, n), s, t, time);
        const std::uint64_t g = std::uint64_t{(found.block - oldest) & kMask} * spb(n) + found.sample;
        EXPECT_EQ(g, referenceTriggerIndex(value, held, n, s, t, time)) << "round " << round;

        // The screen starts 5 T + time before the trigger point, in whole
        // samples, whether or not the start falls into the block before.
        const trigger::RingPosition start = trigger::screenStartFor(view(oldest, held, n), found, t, time);
        const std::uint64_t startG = std::uint64_t{(start.block - oldest) & kMask} * spb(n) + start.sample;
        const auto bigP = static_cast<std::uint64_t>(5 * std::int64_t{t} + time);
        const std::uint64_t q = bigP / 7168;
        const std::uint64_t within = (bigP % 7168) / (2 * n);
        const std::uint64_t pointBlocks = (found.block - oldest) & kMask;
        std::uint64_t expected = 0;
        if (bigP < pointBlocks * 7168) {
            if (found.sample >= within) expected = g - q * spb(n) - within;
            else if (pointBlocks == q) expected = (pointBlocks - q) * spb(n);
            else expected = g - q * spb(n) - within;
        }
        EXPECT_EQ(startG, expected) << "round " << round;
    }
}

// The screen start lies the same number of samples before the trigger point
// wherever the block boundary falls: a start that borrows the block before
// must not land one sample early (the picture would jump by one sample's time).
TEST_F(RingFixture, ScreenStartKeepsItsDistanceAcrossTheBlockBoundary) {
    const std::uint32_t oldest = 16200;  // across the ring's wrap
    const std::uint32_t held = 400;
    for (const std::uint32_t n : {1u, 2u, 4u, 8u}) {
        const trigger::RingView ring = view(oldest, held, n);
        for (const std::uint32_t t : {100u, 1000u, 10000u}) {
            for (const std::int32_t time : {0, -static_cast<std::int32_t>(2 * t), static_cast<std::int32_t>(3 * t)}) {
                const std::uint64_t bigP = static_cast<std::uint64_t>(5 * std::int64_t{t} + time);
                const std::uint64_t distance = (bigP / 7168) * spb(n) + (bigP % 7168) / (2 * n);
                for (std::uint32_t sample = 0; sample < spb(n); sample += 1 + sample / 7) {
                    const trigger::RingPosition point{(oldest + 300) & kMask, sample};
                    const trigger::RingPosition start = trigger::screenStartFor(ring, point, t, time);
                    const std::uint64_t g = 300ull * spb(n) + sample;
                    const std::uint64_t startG = std::uint64_t{(start.block - oldest) & kMask} * spb(n) + start.sample;
                    ASSERT_EQ(g - startG, distance) << "n " << n << " T " << t << " time " << time << " sample " << sample;
                }
            }
        }
    }
}

TEST_F(RingFixture, EdgeCases) {
    const std::uint32_t oldest = 16000;  // the held blocks wrap past slot 0
    const std::uint32_t held = 1000;
    const std::uint32_t t = 10000;
    const trigger::RingView ring = view(oldest, held, 1);

    // Too little data: the oldest block.
    EXPECT_EQ(trigger::liveTriggerStart(view(oldest, 30, 1), TriggerSettings{}, t, 0),
              (trigger::RingPosition{oldest, 0}));

    // A constant at the level neither arms nor fires: the budget ends the walk
    // after 10 T / p samples.
    fill(oldest, held, 1, [](std::uint64_t, std::uint32_t) { return std::uint16_t{6400}; });
    const std::uint64_t d = 5 * t + 200000;
    const std::uint64_t startG = (held - (d / 7168 + 1)) * 3584 + 3584 - (d % 7168) / 2 - 1;
    trigger::RingPosition found = trigger::findTriggerPoint(ring, TriggerSettings{}, t, 0);
    EXPECT_EQ(std::uint64_t{(found.block - oldest) & kMask} * 3584 + found.sample, startG - 10 * t / 2);

    // One rising step from 6300 to 6500 at sample g0: the point is the sample before it.
    const std::uint64_t g0 = startG - 1234;
    fill(oldest, held, 1, [&](std::uint64_t g, std::uint32_t) { return std::uint16_t(g < g0 ? 6300 : 6500); });
    found = trigger::findTriggerPoint(ring, TriggerSettings{}, t, 0);
    EXPECT_EQ(std::uint64_t{(found.block - oldest) & kMask} * 3584 + found.sample, g0 - 1);
    // Falling on the same step: no falling edge, the budget ends it.
    TriggerSettings falling;
    falling.edge = TriggerEdge::Falling;
    found = trigger::findTriggerPoint(ring, falling, t, 0);
    EXPECT_EQ(std::uint64_t{(found.block - oldest) & kMask} * 3584 + found.sample, startG - 10 * t / 2);

    // The walk reaches the oldest block before the budget ends: its first sample.
    // At 250 ms/div, 380 blocks (2.72 s) and the marker at the plot's left edge
    // the walk starts three blocks after the oldest and has budget for far more.
    const trigger::RingView shortRing = view(oldest, 380, 1);
    fill(oldest, 380, 1, [](std::uint64_t, std::uint32_t) { return std::uint16_t{6500}; });
    found = trigger::findTriggerPoint(shortRing, TriggerSettings{}, 250000, -1250000);
    EXPECT_EQ(found, (trigger::RingPosition{oldest, 0}));
}

// An edge goes from strictly one side of the level to strictly the other: a
// channel resting exactly on the level with one pulse (up or down) has no edge
// in either direction, so the walk runs to its budget's end rather than locking
// onto an end of the pulse. Resting one step off the level, the pulse's start
// is the edge.
TEST_F(RingFixture, ASignalRestingOnTheLevelHasNoEdgeAtItsPulses) {
    const std::uint32_t oldest = 16000;
    const std::uint32_t held = 1000;
    const std::uint32_t t = 10000;
    const trigger::RingView ring = view(oldest, held, 1);
    const std::uint64_t d = 5 * t + 200000;
    const std::uint64_t startG = (held - (d / 7168 + 1)) * 3584 + 3584 - (d % 7168) / 2 - 1;
    const std::uint64_t budgetEnd = startG - 10 * t / 2;
    const std::uint64_t g0 = startG - 1234;  // the pulse: samples g0 .. g0 + 299
    const struct {
        TriggerEdge edge;
        std::uint16_t rest;
        std::uint16_t pulse;
        std::uint64_t point;
    } cases[] = {
        {TriggerEdge::Rising, 6400, 6600, budgetEnd},
        {TriggerEdge::Rising, 6400, 6200, budgetEnd},
        {TriggerEdge::Falling, 6400, 6200, budgetEnd},
        {TriggerEdge::Falling, 6400, 6600, budgetEnd},
        {TriggerEdge::Rising, 6399, 6600, g0 - 1},
        {TriggerEdge::Falling, 6401, 6200, g0 - 1},
    };
    for (const auto& c : cases) {
        fill(oldest, held, 1, [&](std::uint64_t g, std::uint32_t) { return g >= g0 && g < g0 + 300 ? c.pulse : c.rest; });
        TriggerSettings s;
        s.edge = c.edge;
        s.rawLevel = 6400;
        const trigger::RingPosition found = trigger::findTriggerPoint(ring, s, t, 0);
        EXPECT_EQ(std::uint64_t{(found.block - oldest) & kMask} * 3584 + found.sample, c.point)
            << (c.edge == TriggerEdge::Rising ? "rising" : "falling") << ", resting at " << c.rest << ", pulse to "
            << c.pulse;
    }
}

TEST(TriggerSource, AChannelTheModeDoesNotHaveFallsBackToTheFirst) {
    TriggerSettings s;
    const struct {
        int source;
        std::uint32_t channels;
        std::uint32_t searched;
    } cases[] = {{0, 1, 0}, {1, 2, 1}, {4, 2, 0}, {7, 8, 7}, {3, 4, 3}, {4, 4, 0}, {-1, 8, 0}};
    for (const auto& c : cases) {
        s.source = c.source;
        EXPECT_EQ(trigger::searchedChannel(s, c.channels), c.searched) << c.source << " of " << c.channels;
    }
}

}  // namespace
}  // namespace kvx
