#pragma once

#include <functional>
#include <string_view>
#include <thread>

namespace kvx {

enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, TimeCritical };

// Starts `body` on a new thread that first names itself and applies `priority`
// as far as this process is allowed to (real-time scheduling for TimeCritical
// when permitted, otherwise the nice value; failures are ignored).
std::thread startThread(std::string_view name, ThreadPriority priority, std::function<void()> body);

// Applies a priority to the calling thread, best effort; returns whether it took effect.
bool applyCurrentThreadPriority(ThreadPriority priority);

// The highest priority that startThread() and applyCurrentThreadPriority() give
// from now on: a higher request gets the ceiling instead. It starts at
// TimeCritical and the program leaves it there. Test programs lower it to
// Normal: their readers run over simulated and fake loggers that answer at
// once, and such a reader at real-time priority would keep a processor from
// every other process on a shared machine.
void setThreadPriorityCeiling(ThreadPriority ceiling);
ThreadPriority threadPriorityCeiling();

}  // namespace kvx
