// The trigger modes over a sequence of live fills, each given the search's
// answer: what every fill shows, whether the status waits, and when a single
// shot ends.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "acquisition/TriggerModeState.h"

namespace kvx::trigger {
namespace {

constexpr std::uint32_t kHoldOff10ms = 10000;

struct Step {
    std::uint32_t oldest;  // the ring's held range at this fill (one channel: a sample is 2 us)
    std::uint32_t write;
    TriggerMode mode;
    std::uint32_t holdOffUs;
    std::optional<RingPosition> edge;  // the search's edge
    TriggerPicture picture;
    RingPosition shown;  // the edge shown, for TriggerPicture::Edge
    bool waiting;
    bool caught;
};

constexpr RingPosition A{10, 100};
constexpr RingPosition B{11, 100};  // 7168 us after A
constexpr RingPosition C{12, 100};  // 14336 us after A
constexpr RingPosition Older{5, 0};  // before A
constexpr auto Auto = TriggerMode::Auto;
constexpr auto Normal = TriggerMode::Normal;
constexpr auto Single = TriggerMode::Single;
constexpr auto Edge = TriggerPicture::Edge;
constexpr auto Free = TriggerPicture::Free;
constexpr auto None = TriggerPicture::None;
constexpr std::nullopt_t NoEdge = std::nullopt;

void run(const char* name, const std::vector<Step>& steps) {
    TriggerModeState state;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << name << ", fill " << i);
        const RingView ring{nullptr, s.write, s.oldest, 1};
        const TriggerDecision d = state.next(ring, s.mode, s.holdOffUs, s.edge);
        EXPECT_EQ(d.picture, s.picture);
        if (s.picture == Edge) {
            EXPECT_EQ(d.point, s.shown);
        }
        EXPECT_EQ(d.waiting, s.waiting);
        EXPECT_EQ(d.caught, s.caught);
    }
}

TEST(TriggerModeState, EachModeOverItsFills) {
    run("automatic: today's search, free-running without an edge",
        {{0, 100, Auto, 0, NoEdge, Free, {}, false, false},
         {0, 100, Auto, 0, A, Edge, A, false, false},
         {0, 101, Auto, 0, NoEdge, Free, {}, false, false},
         {0, 101, Auto, 0, A, Edge, A, false, false},
         {0, 102, Auto, 0, B, Edge, B, false, false}});
    run("normal: nothing before the first edge, then the last one kept",
        {{0, 100, Normal, 0, NoEdge, None, {}, true, false},
         {0, 100, Normal, 0, A, Edge, A, false, false},
         {0, 101, Normal, 0, NoEdge, Edge, A, true, false},
         {0, 101, Normal, 0, A, Edge, A, true, false},  // the same edge again is no new one
         {0, 102, Normal, 0, B, Edge, B, false, false},
         {0, 102, Normal, 0, Older, Edge, Older, false, false}});  // earlier than the last: the screen moved
    run("normal: the kept edge goes when the ring no longer holds its block",
        {{0, 100, Normal, 0, A, Edge, A, false, false},
         {10, 200, Normal, 0, NoEdge, Edge, A, true, false},
         {11, 200, Normal, 0, NoEdge, None, {}, true, false}});
    run("hold-off: an edge sooner than it after the last is ignored",
        {{0, 100, Normal, kHoldOff10ms, A, Edge, A, false, false},
         {0, 101, Normal, kHoldOff10ms, B, Edge, A, true, false},
         {0, 102, Normal, kHoldOff10ms, C, Edge, C, false, false},
         {0, 103, Auto, kHoldOff10ms, A, Edge, A, false, false},  // another mode starts afresh
         {0, 103, Auto, kHoldOff10ms, B, Edge, A, false, false},
         {0, 103, Auto, kHoldOff10ms, NoEdge, Free, {}, false, false},
         {0, 104, Auto, kHoldOff10ms, C, Edge, C, false, false}});
    run("single: the first edge ends the shot and stays",
        {{0, 100, Single, 0, NoEdge, None, {}, true, false},
         {0, 100, Single, 0, A, Edge, A, false, true},
         {0, 101, Single, 0, B, Edge, A, false, false},
         {0, 102, Single, 0, NoEdge, Edge, A, false, false},
         {0, 102, Normal, 0, B, Edge, B, false, false},  // another mode re-arms
         {0, 102, Single, 0, C, Edge, C, false, true}});
}

TEST(TriggerModeState, RearmForgetsTheLastEdgeAndArmsTheShotAgain) {
    TriggerModeState state;
    const RingView ring{nullptr, 100, 0, 1};
    ASSERT_TRUE(state.next(ring, Single, 0, A).caught);
    EXPECT_TRUE(state.singleShotCaught());
    state.rearm();
    EXPECT_FALSE(state.singleShotCaught());
    const TriggerDecision waiting = state.next(ring, Single, 0, NoEdge);
    EXPECT_EQ(waiting.picture, None);
    EXPECT_TRUE(waiting.waiting);
    const TriggerDecision caught = state.next(ring, Single, 0, B);
    EXPECT_TRUE(caught.caught);
    EXPECT_EQ(caught.point, B);
}

}  // namespace
}  // namespace kvx::trigger
