/*
 * Starts named threads and maps the priority levels to Linux scheduling. Each request is first cut
 * to a process-wide ceiling, then tried as real-time scheduling for the top level or set as a nice
 * value.
 */
#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace kvx {
namespace {

std::atomic<ThreadPriority> gCeiling{ThreadPriority::TimeCritical};

// Lower nice values get more processor time; negative ones usually need extra rights.
int niceValueFor(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Lowest: return 19;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::TimeCritical: return -15;
    }
    return 0;
}

}  // namespace

void setThreadPriorityCeiling(ThreadPriority ceiling) { gCeiling.store(ceiling, std::memory_order_relaxed); }

ThreadPriority threadPriorityCeiling() { return gCeiling.load(std::memory_order_relaxed); }

bool applyCurrentThreadPriority(ThreadPriority priority) {
    // Works because the enumerators run from lowest to highest: AboveNormal under a Normal ceiling
    // becomes Normal, nice 0.
    priority = std::min(priority, threadPriorityCeiling());
    if (priority == ThreadPriority::TimeCritical) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
        // When real-time scheduling is refused, control falls through to nice -15.
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return true;
    }
    // On Linux the nice value is per thread when given the thread id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, niceValueFor(priority)) == 0;
}

std::thread startThread(std::string_view name, ThreadPriority priority, std::function<void()> body) {
    // Linux allows 15 characters plus the terminator and rejects longer names. The copy also
    // outlives the caller's view.
    return std::thread([threadName = std::string(name.substr(0, 15)), priority, body = std::move(body)] {
        pthread_setname_np(pthread_self(), threadName.c_str());
        applyCurrentThreadPriority(priority);
        body();
    });
}

}  // namespace kvx
