// Linked into every test program: threads run at most at normal priority.
// The readers under test spin over simulated and fake loggers that answer at
// once; at real-time priority (granted to root) each would hold a processor
// against every other test running beside it.
#include "platform/Threads.h"

namespace {

const bool kCeilingSet = [] {
    kvx::setThreadPriorityCeiling(kvx::ThreadPriority::Normal);
    return true;
}();

}  // namespace
