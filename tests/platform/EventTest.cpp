#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Event.h"

namespace kvx {
namespace {

TEST(Event, AutoResetWakesOneWaitManualResetStays) {
    Event autoEvent(false, false);
    std::thread setter([&] { autoEvent.set(); });
    EXPECT_EQ(autoEvent.wait(kWaitForever), WaitResult::Signalled);
    setter.join();
    EXPECT_EQ(autoEvent.wait(10), WaitResult::TimedOut);

    Event manual(true, true);
    EXPECT_EQ(manual.wait(0), WaitResult::Signalled);
    EXPECT_EQ(manual.wait(0), WaitResult::Signalled);
    manual.reset();
    EXPECT_EQ(manual.wait(0), WaitResult::TimedOut);
}

// A set that comes before the wait is not lost (a reader that goes idle after
// a START has already been given wakes at once).
TEST(Event, SetBeforeTheWaitIsKept) {
    for (const bool manualReset : {false, true}) {
        Event event(manualReset, false);
        event.set();
        EXPECT_TRUE(event.isSet());
        EXPECT_EQ(event.wait(0), WaitResult::Signalled) << "manual reset " << manualReset;
        EXPECT_EQ(event.isSet(), manualReset);
    }
}

TEST(Event, ManualResetReleasesEveryWaiter) {
    Event event(true, false);
    std::vector<std::thread> waiters;
    std::vector<WaitResult> results(4, WaitResult::TimedOut);
    for (auto& result : results) waiters.emplace_back([&event, &result] { result = event.wait(10000); });
    event.set();
    for (auto& waiter : waiters) waiter.join();
    for (const WaitResult result : results) EXPECT_EQ(result, WaitResult::Signalled);
}

}  // namespace
}  // namespace kvx
