#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Event.h"

namespace kvx {

class NotificationDispatcher;
class Semaphore;
class WorkerEvents;

// The request waits this long for the fill lock, then drops the request.
inline constexpr std::uint32_t kFillRequestLockTimeoutMs = 50;
// The thread waits this long for the fill lock before it sleeps again.
inline constexpr std::uint32_t kFillLockTimeoutMs = 1000;
// Pause after every pass: the next one starts no earlier than this after it.
inline constexpr std::uint32_t kFillPauseMs = 20;

// The display fill thread: runs at the lowest priority, wakes on its request
// event, runs one fill while it holds the fill lock ("SEMA_FILL_DATA", the
// owner's: it guards the owner's fill parameters) and raises the blocking
// fill-done event with the point count before it releases the lock.
// It ends on its terminate event and then sets its terminated event. The three
// events are the thread object's own.
class FillThread {
public:
    // `fill` runs one fill on the current parameters and returns the point
    // count; the thread calls it holding `fillLock`, which must outlive it.
    FillThread(WorkerEvents& events, Semaphore& fillLock, std::function<std::uint32_t()> fill);
    ~FillThread();  // stop() must have run when the thread was started
    FillThread(const FillThread&) = delete;
    FillThread& operator=(const FillThread&) = delete;

    // Starts the thread; its first pass fills at once.
    void start();
    // A started thread runs one more pass (after the pause of the last one).
    void wake() { mRequest.set(); }
    bool started() const { return mThread.joinable(); }
    // Asks the thread to end and waits without time limit until it has; with a
    // dispatcher the waiting thread serves the fill-done events meanwhile.
    void stop(NotificationDispatcher* ownerDispatcher);

private:
    void run();

    WorkerEvents& mEvents;
    Semaphore& mFillLock;  // "SEMA_FILL_DATA": the owner's lock of the parameters mFill reads
    std::function<std::uint32_t()> mFill;
    Event mRequest{false, false};     // "EVENT_NEEDFILL": auto reset; wake() and stop() set it
    Event mTerminate{false, false};   // "EVENT_TERMINATE_DATAFILLTHREAD": auto reset; stop() sets it
    Event mTerminated{false, false};  // "EVENT_TERMINATED_DATAFILLTHREAD": auto reset; the thread's last act
    std::thread mThread;
};

}  // namespace kvx
