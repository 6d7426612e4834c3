#pragma once

#include <thread>

#include "obd/OBDLinkProc.h"

namespace kvx {

class COBDInterface;
class NotificationDispatcher;
class TickSource;
class WorkerEvents;

// The OBD link thread of one connection and its parameter block: started by
// the connect sequence, stopped and awaited by the disconnect sequence.
class ObdLinkThread {
public:
    ObdLinkThread(COBDInterface& obd, WorkerEvents& events, TickSource& clock);
    // Stops a thread still running (without serving events: the owner stops it before).
    ~ObdLinkThread();
    ObdLinkThread(const ObdLinkThread&) = delete;
    ObdLinkThread& operator=(const ObdLinkThread&) = delete;

    // Clears the events, enables polling and starts OBDLinkProc at normal priority.
    void start();
    // Sets the stop event and waits without limit for the thread to end. On the
    // owner thread of `dispatcher` the wait serves blocking events, so a thread
    // inside obdRawText, obdPrompt or obdLine gets through to its end.
    void stop(NotificationDispatcher* dispatcher);
    bool started() const { return mThread.joinable(); }

    void setPollingEnabled(bool enabled) { mParams.pollingEnabled.store(enabled); }
    bool pollingEnabled() const { return mParams.pollingEnabled.load(); }

private:
    ObdThreadParams mParams;
    std::thread mThread;
};

}  // namespace kvx
