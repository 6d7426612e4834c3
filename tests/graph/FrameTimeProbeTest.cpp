/*
 * Checks the recorder of frame times by feeding it made-up time points, so no real clock or
 * painting is involved. Ticks and paint events go in, two series with count, sum, maximum and
 * buckets come out, and write() puts them into a text file that the test parses again. A probe
 * without a path must record nothing.
 */
#include "graph/FrameTimeProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvx {
namespace {

using std::chrono::microseconds;
using Clock = FrameTimeProbe::Clock;

// Finds the first line whose first word is name and returns the numbers after it. A missing file
// or line gives an empty vector, which the size assertion or at() in the caller then reports.
std::vector<unsigned long long> lineOf(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first != name) continue;
        std::vector<unsigned long long> values;
        for (unsigned long long v = 0; fields >> v;) values.push_back(v);
        return values;
    }
    return {};
}

TEST(FrameTimeProbe, TheOldestUnshownTickCountsAndTheFileHoldsTheTotals) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kvx-frame-probe-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Removes any leftover file, so that the figures read later come from this probe.
    std::filesystem::remove(path);
    FrameTimeProbe probe(path.string());
    ASSERT_TRUE(probe.enabled());
    const Clock::time_point t0{};

    // Two ticks before the frame shows: the first one counts (12.5 ms to the paint end).
    probe.tick(t0);
    probe.tick(t0 + microseconds(50000));
    probe.paintBegin(t0 + microseconds(10000));
    probe.paintEnd(t0 + microseconds(12500));
    // A paint event with no tick waiting (an expose): only the paint event's figure.
    probe.paintBegin(t0 + microseconds(20000));
    probe.paintEnd(t0 + microseconds(20030));
    // A very late frame lands in the last bucket.
    probe.tick(t0 + microseconds(100000));
    probe.paintBegin(t0 + microseconds(190000));
    probe.paintEnd(t0 + microseconds(190000 + 60000));

    const FrameTimeProbe::Series& latency = probe.tickToPaintEnd();
    // Three paints but only two latencies, since the expose had no tick waiting. The sum is 12500
    // us for the first frame plus 250000 - 100000 = 150000 us for the late one.
    EXPECT_EQ(latency.count, 2u);
    EXPECT_EQ(latency.sumUs, 12500u + 150000u);
    EXPECT_EQ(latency.maxUs, 150000u);
    // A bucket covers 100 us: 12500 us falls into bucket 125, a 2500 us paint into 25 and a 30 us
    // paint into 0.
    EXPECT_EQ(latency.buckets[125], 1u);
    EXPECT_EQ(latency.buckets[FrameTimeProbe::kBuckets - 1], 1u);
    const FrameTimeProbe::Series& paint = probe.paintEvent();
    EXPECT_EQ(paint.count, 3u);
    EXPECT_EQ(paint.sumUs, 2500u + 30u + 60000u);
    EXPECT_EQ(paint.buckets[25], 1u);
    EXPECT_EQ(paint.buckets[0], 1u);

    probe.write();
    const auto written = lineOf(path.string(), "tick-to-paint-end");
    // The line holds count, sum and maximum ahead of the buckets, so bucket i is found at position
    // 3 + i.
    ASSERT_EQ(written.size(), 3u + FrameTimeProbe::kBuckets);
    EXPECT_EQ(written[0], 2u);
    EXPECT_EQ(written[1], 162500u);
    EXPECT_EQ(written[2], 150000u);
    EXPECT_EQ(written[3 + 125], 1u);
    EXPECT_EQ(lineOf(path.string(), "paint-event").at(0), 3u);
    std::filesystem::remove(path);
}

TEST(FrameTimeProbe, WithoutAPathNothingIsRecorded) {
    FrameTimeProbe probe;
    EXPECT_FALSE(probe.enabled());
    probe.tick(Clock::time_point{});
    probe.paintBegin(Clock::time_point{});
    probe.paintEnd(Clock::time_point{} + microseconds(500));
    EXPECT_EQ(probe.paintEvent().count, 0u);
    EXPECT_EQ(probe.tickToPaintEnd().count, 0u);
}

}  // namespace
}  // namespace kvx
