#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace kvx {

class Event;
class NotificationDispatcher;
class WorkerEvents;

inline constexpr std::string_view kFillLockName = "SEMA_FILL_DATA";
inline constexpr std::string_view kFillRequestName = "EVENT_NEEDFILL";
inline constexpr std::string_view kFillTerminateName = "EVENT_TERMINATE_DATAFILLTHREAD";
inline constexpr std::string_view kFillTerminatedName = "EVENT_TERMINATED_DATAFILLTHREAD";

// The request waits this long for the fill lock, then drops the request.
inline constexpr std::uint32_t kFillRequestLockTimeoutMs = 50;
// The thread waits this long for the fill lock before it sleeps again.
inline constexpr std::uint32_t kFillLockTimeoutMs = 1000;
// Pause after every pass, before the thread waits for the next request.
inline constexpr std::uint32_t kFillPauseMs = 20;

// The display fill thread: runs at the lowest priority, wakes on
// "EVENT_NEEDFILL", runs one fill while it holds "SEMA_FILL_DATA" and sends
// the blocking fill-done event with the point count before it
// releases the lock. It ends on "EVENT_TERMINATE_DATAFILLTHREAD" and signals
// "EVENT_TERMINATED_DATAFILLTHREAD".
//
// The named objects are process-wide, so one process runs at most one fill
// thread at a time (the program has one sample store).
class FillThread {
public:
    // `fill` runs one fill on the current parameters and returns the point count.
    FillThread(WorkerEvents& events, std::function<std::uint32_t()> fill);
    ~FillThread();  // stop() must have run when the thread was started
    FillThread(const FillThread&) = delete;
    FillThread& operator=(const FillThread&) = delete;

    // Starts the thread; its first pass fills at once.
    void start();
    bool started() const { return mThread.joinable(); }
    // Asks the thread to end and waits without time limit until it has; with a
    // dispatcher the waiting thread serves the fill-done events meanwhile.
    void stop(NotificationDispatcher* ownerDispatcher);

private:
    void run();

    WorkerEvents& mEvents;
    std::function<std::uint32_t()> mFill;
    std::shared_ptr<Event> mTerminate;   // "EVENT_TERMINATE_DATAFILLTHREAD"
    std::shared_ptr<Event> mTerminated;  // "EVENT_TERMINATED_DATAFILLTHREAD"
    std::thread mThread;
};

}  // namespace kvx
