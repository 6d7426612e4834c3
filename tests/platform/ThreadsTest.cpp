#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Threads.h"

namespace kvx {
namespace {

struct Observed {
    int policy = -1;
    int nice = -100;
};

Observed runAt(ThreadPriority priority) {
    Observed seen;
    std::thread thread = startThread("kvx-prio-test", priority, [&seen] {
        seen.policy = sched_getscheduler(0);
        errno = 0;
        seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    });
    thread.join();
    return seen;
}

TEST(ThreadPriorityCeiling, TestProgramsRunNoThreadAboveNormal) {
    ASSERT_EQ(threadPriorityCeiling(), ThreadPriority::Normal);
    const Observed normal = runAt(ThreadPriority::Normal);
    EXPECT_EQ(normal.policy, SCHED_OTHER);
    // Neither real-time scheduling nor a raised nice value, whatever this process may do.
    for (const ThreadPriority high : {ThreadPriority::TimeCritical, ThreadPriority::AboveNormal}) {
        const Observed seen = runAt(high);
        EXPECT_EQ(seen.policy, SCHED_OTHER);
        EXPECT_EQ(seen.nice, normal.nice);
    }
    // A priority under the ceiling is applied as asked.
    EXPECT_EQ(runAt(ThreadPriority::Lowest).nice, 19);
}

}  // namespace
}  // namespace kvx
