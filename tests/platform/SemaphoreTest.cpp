/*
 * Checks the counting semaphore: waits that time out, a release from another thread, and a guard
 * that gives back a count only if it got one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/Semaphore.h"

namespace kvx {
namespace {

TEST(Semaphore, TimesOutAndRespectsItsMaximum) {
    Semaphore sem(1, 1);
    EXPECT_EQ(sem.wait(0), WaitResult::Signalled);
    EXPECT_EQ(sem.wait(20), WaitResult::TimedOut);
    EXPECT_TRUE(sem.release());
    // The count is back at its maximum of 1, so another release is refused and leaves it
    // unchanged.
    EXPECT_FALSE(sem.release());
    EXPECT_EQ(sem.count(), 1);
}

TEST(Semaphore, TimedWaitEndsWithTheReleaseOfAnotherThread) {
    Semaphore sem(0, 1);
    std::thread releaser([&] { EXPECT_TRUE(sem.release()); });
    // Passes whether the release comes before or during the wait.
    EXPECT_EQ(sem.wait(10000), WaitResult::Signalled);
    releaser.join();
    EXPECT_EQ(sem.count(), 0);
}

TEST(Semaphore, GuardReleasesOnlyWhatItTook) {
    Semaphore sem(1, 1);
    {
        SemaphoreGuard first(sem, 0);
        EXPECT_TRUE(first.held());
        EXPECT_EQ(sem.count(), 0);
        SemaphoreGuard second(sem, 10);  // times out: the lock is the first guard's
        EXPECT_FALSE(second.held());
    }
    EXPECT_EQ(sem.count(), 1);
}

}  // namespace
}  // namespace kvx
