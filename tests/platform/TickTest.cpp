/*
 * Checks the millisecond tick: elapsed time must come out right when the 32-bit counter wraps, and
 * a real sleep must advance the counter by at least its length.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Tick.h"

namespace kvx {
namespace {

TEST(Tick, ElapsedTimeIsRightAcrossTheWrap) {
    struct Case {
        std::uint32_t earlier, later, elapsed;
    };
    // 0xFFFFFFFB is 5 below the wrap, so reaching 5 takes 10 ticks.
    for (const Case& c : {Case{100, 350, 250}, Case{0xFFFFFFFBu, 5, 10}, Case{0xFFFFFFFFu, 0, 1}, Case{7, 7, 0}})
        EXPECT_EQ(tickElapsed(c.later, c.earlier), c.elapsed) << c.earlier << " -> " << c.later;
}

TEST(Tick, CountsMilliseconds) {
    const std::uint32_t before = tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the time the tick has to count
    EXPECT_GE(tickElapsed(tickCount(), before), 30u);
}

}  // namespace
}  // namespace kvx
