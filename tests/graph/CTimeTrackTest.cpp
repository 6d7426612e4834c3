/*
 * Checks the time track under the graph: a position on a time axis in microseconds, moved by
 * steps, clicks or following the end of the data, and drawn as a thumb on a pixel track. Axis
 * length, data extent, position and time per division are set separately, and snapshot() returns
 * them together with the pixel values derived from them. One screen is ten divisions, so half a
 * screen, which limits stepping back and following, is five. The last test reads snapshots while
 * another thread moves the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graph/CTimeTrack.h"

namespace kvx {
namespace {

// The track rectangle of a 1024 x 768 client: 594 pixels wide.
constexpr Rect kTrack{220, 519, 814, 539};
// At this setting a screen is 100,000 microseconds and half a screen 50,000, the number that
// recurs in the expected positions.
constexpr std::uint32_t k10ms = 10000;
// The axis length after a reset. At 10 ms per division a screen is so small a part of it that the
// thumb falls to its minimum of 2 pixels.
constexpr std::uint64_t kAxis = kTrackResetAxisLengthUs;

// Selects the call a case makes. Follow takes no argument, and its cases pass 0.
enum class Op { StepBack, StepForward, Click, Follow };

// The full state before one move and the position after it. The argument is signed because it also
// carries a click coordinate; for steps it is converted to the unsigned amount.
struct MoveCase {
    const char* name;
    std::uint32_t usPerDiv;
    std::uint64_t axisLength;
    std::uint64_t dataExtent;
    std::uint64_t startPosition;
    Op op;
    std::int64_t argument;  // step amount or click x
    std::uint64_t expectedPosition;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class TimeTrackMoves : public ::testing::TestWithParam<MoveCase> {};

// Sets up the complete state before the single move, so the result depends on that move alone.
// Stepping back stops at half a screen, which means that from position 0 it moves forward to
// 50,000; stepping forward stops at the data extent. A click is not tied to the data and can go
// beyond it.
TEST_P(TimeTrackMoves, GivesThePosition) {
    const MoveCase& c = GetParam();
    CTimeTrack track;
    track.init(kTrack, c.usPerDiv);
    track.setAxisLength(c.axisLength);
    track.setDataExtent(c.dataExtent);
    track.setPosition(c.startPosition);
    switch (c.op) {
        case Op::StepBack: track.step(static_cast<std::uint64_t>(c.argument), CTimeTrack::Direction::Back); break;
        case Op::StepForward: track.step(static_cast<std::uint64_t>(c.argument), CTimeTrack::Direction::Forward); break;
        // The first inner pixel is half a thumb from the left edge, at 221. A click at 517 is
        // therefore 517 - 221 = 296 pixels along the track, and each pixel is worth 198,379
        // microseconds.
        case Op::Click: track.clickAt(static_cast<int>(c.argument)); break;
        case Op::Follow: track.followEnd(); break;
    }
    EXPECT_EQ(track.position(), c.expectedPosition);
}

// 594-pixel track, 10 ms/div over the reset axis: thumb 2 pixels, 592 free pixels,
// 117440512 / 592 = 198379 microseconds per pixel.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTrackMoves,
    ::testing::Values(
        MoveCase{"BackAtZeroGoesToHalfAScreen", k10ms, kAxis, 1'000'000, 0, Op::StepBack, k10ms, 50'000},
        MoveCase{"BackByMoreThanThePosition", k10ms, kAxis, 1'000'000, 30'000, Op::StepBack, 4 * k10ms, 50'000},
        MoveCase{"BackInsideTheData", k10ms, kAxis, 1'000'000, 500'000, Op::StepBack, 4 * k10ms, 460'000},
        MoveCase{"BackToExactlyHalfAScreen", k10ms, kAxis, 1'000'000, 60'000, Op::StepBack, k10ms, 50'000},
        MoveCase{"ForwardInsideTheData", k10ms, kAxis, 1'000'000, 500'000, Op::StepForward, k10ms, 510'000},
        MoveCase{"ForwardStopsAtTheDataExtent", k10ms, kAxis, 1'000'000, 995'000, Op::StepForward, 4 * k10ms,
                 1'000'000},
        MoveCase{"ForwardWithoutData", k10ms, kAxis, 0, 0, Op::StepForward, k10ms, 0},
        MoveCase{"ForwardHugeAmountDoesNotWrap", k10ms, kAxis, 1'000'000, 500'000, Op::StepForward,
                 INT64_MAX, 1'000'000},
        MoveCase{"ClickLeftOfTheHalfThumb", k10ms, kAxis, 1'000'000, 500'000, Op::Click, 220, 0},
        MoveCase{"ClickAtTheFirstInnerPixel", k10ms, kAxis, 1'000'000, 500'000, Op::Click, 221, 0},
        MoveCase{"ClickInTheMiddle", k10ms, kAxis, 1'000'000, 0, Op::Click, 517, 296ull * 198'379},
        MoveCase{"ClickAtTheLastInnerPixel", k10ms, kAxis, 1'000'000, 0, Op::Click, 813, 592ull * 198'379},
        MoveCase{"ClickAtTheRightEndGoesBeyondTheData", k10ms, kAxis, 1'000'000, 0, Op::Click, 814, kAxis},
        MoveCase{"ClickWithAnAxisShorterThanTheTrack", k10ms, 100, 100, 0, Op::Click, 517, 0},
        MoveCase{"FollowBelowHalfAScreen", k10ms, kAxis, 50'000, 7, Op::Follow, 0, 0},
        MoveCase{"FollowAtTenDivisions", k10ms, kAxis, 100'000, 0, Op::Follow, 0, 50'000},
        MoveCase{"FollowAtOneSecondPerDivision", 1'000'000, kAxis, 117'433'344, 0, Op::Follow, 0,
                 117'433'344 - 5'000'000}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The position is exactly 296 pixels' worth, so the thumb starts at 220 + 296 = 516. It is inset
// by 2 pixels from the top and bottom of the track.
TEST(TimeTrackThumb, FollowsThePositionAcrossTheTrack) {
    CTimeTrack track;
    track.init(kTrack, k10ms);
    track.setPosition(296ull * 198'379);
    const CTimeTrack::Snapshot s = track.snapshot();
    EXPECT_EQ(s.thumbWidth, 2);
    EXPECT_EQ(s.thumbRect, (Rect{516, 521, 518, 537}));
}

TEST(TimeTrackThumb, WidthIsTheShareOfTenDivisions) {
    CTimeTrack track;
    track.init(kTrack, 1'000'000);  // 10 s of 117.44 s: 0.0851 x 594 = 50.6 -> 51
    EXPECT_EQ(track.snapshot().thumbWidth, 51);
    // The new setting must take effect without another init(): ten divisions are now 1,000
    // microseconds.
    track.setUsPerDiv(100);  // far below one pixel: the thumb stays 2 wide
    EXPECT_EQ(track.snapshot().thumbWidth, 2);
}

// Covers an axis of exactly one screen, a shorter one and an empty one, where computing the share
// must not divide by zero. The width may exceed the track, but the rectangle is cut to it, and
// position 70,000 must not shift it.
TEST(TimeTrackThumb, FillsTheTrackWhenTheAxisIsAtMostTenDivisions) {
    for (std::uint64_t axis : {std::uint64_t{100'000}, std::uint64_t{40'000}, std::uint64_t{0}}) {
        CTimeTrack track;
        track.init(kTrack, k10ms);
        track.setAxisLength(axis);
        track.setPosition(70'000);
        const CTimeTrack::Snapshot s = track.snapshot();
        EXPECT_GE(s.thumbWidth, kTrack.width()) << axis;
        EXPECT_EQ(s.thumbRect, (Rect{220, 521, 814, 537})) << axis;
    }
}

TEST(TimeTrackThumb, StaysInsideTheTrackAtTheAxisEnd) {
    CTimeTrack track;
    track.init(kTrack, k10ms);
    track.clickAt(kTrack.right);  // position = axis length: the plain quotient would be 592.0007...
    Rect thumb = track.snapshot().thumbRect;
    EXPECT_EQ(thumb.right, kTrack.right);
    // The largest possible value checks that the pixel computation does not wrap; the thumb rests
    // against the right edge, 814 - 2 = 812.
    track.setPosition(UINT64_MAX);
    thumb = track.snapshot().thumbRect;
    EXPECT_EQ(thumb, (Rect{812, 521, 814, 537}));
}

// The recorded width is the data's share of the axis, scaled to the track and rounded. On the
// 300-pixel track a quarter gives 75.
TEST(TimeTrackRecordedWidth, FollowsTheDataShare) {
    CTimeTrack track;
    track.init(kTrack, k10ms);
    track.setDataExtent(kAxis);
    EXPECT_EQ(track.snapshot().recordedWidth, 594);
    track.setDataExtent(kAxis / 4);
    EXPECT_EQ(track.snapshot().recordedWidth, 149);  // 148.5 rounds up
    track.create(Rect{100, 0, 400, 20});           // a new width keeps the share
    EXPECT_EQ(track.snapshot().recordedWidth, 75);
    EXPECT_EQ(track.dataExtent(), kAxis / 4);
    // Clears the extent, the position and the half screen, and puts the axis back to its reset
    // length.
    track.reset();
    EXPECT_EQ(track.snapshot().recordedWidth, 0);
    EXPECT_EQ(track.position(), 0u);
    EXPECT_EQ(track.axisLength(), kAxis);
    EXPECT_EQ(track.snapshot().halfScreen, 0u);
}

// While extent and axis grow together the share stays at one, so the recorded part fills the
// track. After 20 steps the extent is 143,360, and following leaves the position half a screen
// behind it, at 93,360.
TEST(TimeTrackRecordedWidth, RecordingKeepsAxisAndExtentEqual) {
    CTimeTrack track;
    track.init(kTrack, k10ms);
    for (std::uint64_t total = 7168; total <= 20 * 7168; total += 7168) {
        track.setDataExtent(total);
        track.setAxisLength(total);
        track.followEnd();
        EXPECT_EQ(track.snapshot().recordedWidth, 594);
    }
    EXPECT_EQ(track.position(), 20u * 7168 - 50'000);
}

// The converter thread raises the extent and then moves the position in a second call, so a
// snapshot may fall between the two. Even then the position may not pass the extent, and the thumb
// must match the position returned with it.
TEST(TimeTrackConcurrency, SnapshotIsConsistentWhileTheEndMoves) {
    CTimeTrack track;
    track.init(kTrack, 100);
    std::atomic<bool> done{false};
    std::thread converter([&] {
        // The last total stays below the axis length of 117,440,512, so the axis, and with it the
        // time per pixel, is constant during the run.
        for (std::uint64_t total = 7168; total < 16383ull * 7168; total += 7168) {
            track.setDataExtent(total);
            track.followEnd();
        }
        done = true;
    });
    // Failures are collected in a flag, because an ASSERT inside the loop would leave the test
    // with the thread still joinable, and destroying such a thread ends the program.
    bool consistent = true;
    while (!done && consistent) {
        const CTimeTrack::Snapshot s = track.snapshot();
        // The thumb belongs to the position of the same snapshot (2 pixels wide at 100 us/div).
        const std::uint64_t perPixel = s.axisLength / static_cast<std::uint64_t>(kTrack.width() - 2);
        // Repeats the thumb computation from the snapshot's own values: 117,440,512 / 592 =
        // 198,379 microseconds per pixel, rounded down to whole pixels.
        const auto expectedLeft = kTrack.left + static_cast<int>(s.position / perPixel);
        consistent = s.position <= s.dataExtent && s.thumbRect.left == expectedLeft &&
                     s.thumbRect.right <= kTrack.right;
    }
    // The thread uses local variables by reference, so it has to finish before they go out of
    // scope.
    converter.join();
    EXPECT_TRUE(consistent);
}

}  // namespace
}  // namespace kvx
