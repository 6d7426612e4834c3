/*
 * Checks kernel-style objects shared by name within the process, and the wait rules of the
 * semaphores and events behind them. A name finds its object as long as some handle to it lives;
 * the waits are tried with short timeouts and one helper thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/NamedObjects.h"

namespace kvx {
namespace {

TEST(NamedObjects, SameNameOpensTheSameObjectWhileAHandleLives) {
    auto first = createSemaphore("TEST_SEMA_SHARED", 1, 1);
    auto second = createSemaphore("TEST_SEMA_SHARED", 0, 5);  // initial values of an existing object are ignored
    EXPECT_EQ(first, second);
    EXPECT_EQ(openSemaphore("TEST_SEMA_SHARED"), first);
    first.reset();
    second.reset();
    // The name lookup keeps nothing alive itself: once both handles are dropped the object is
    // gone, and opening the name gives null.
    EXPECT_EQ(openSemaphore("TEST_SEMA_SHARED"), nullptr);
}

TEST(NamedObjects, SemaphoreTimesOutAndRespectsItsMaximum) {
    Semaphore sem(1, 1);
    EXPECT_EQ(sem.wait(0), WaitResult::Signalled);
    EXPECT_EQ(sem.wait(20), WaitResult::TimedOut);
    EXPECT_TRUE(sem.release());
    EXPECT_FALSE(sem.release());
    EXPECT_EQ(sem.count(), 1);
}

TEST(NamedObjects, AutoResetEventWakesOneWaitManualResetStays) {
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

}  // namespace
}  // namespace kvx
