#pragma once

#include <thread>

#include "obd/OBDLinkProc.h"

namespace kvx {

class COBDInterface;
class NotificationDispatcher;
class ObdTransport;
class TickSource;
class WorkerEvents;

// The OBD link thread of one connection and its parameter block: started by
// the connect sequence, stopped and awaited by the disconnect sequence. It
// talks through one transport, chosen while it is not running.
class ObdLinkThread {
public:
    ObdLinkThread(COBDInterface& obd, ObdTransport& transport, WorkerEvents& events, TickSource& clock);
    // Stops a thread still running (without serving events: the owner stops it before).
    ~ObdLinkThread();
    ObdLinkThread(const ObdLinkThread&) = delete;
    ObdLinkThread& operator=(const ObdLinkThread&) = delete;

    // Clears the events, enables polling and starts OBDLinkProc at normal priority.
    void start();
    // Sets the stop event and waits without limit for the thread to end (at
    // most one pipe read and one lock wait: it posts its events and waits for no
    // handler). On the owner thread of `dispatcher` the wait serves blocking
    // calls all the same. The thread's obdLinkEnded comes after its other events.
    void stop(NotificationDispatcher* dispatcher);
    bool started() const { return mThread.joinable(); }

    // The transport of the next start (ignored while the thread runs).
    void useTransport(ObdTransport& transport);
    ObdTransport& transport() const { return *mParams.transport; }
    // The last run ended by itself because its transport was gone.
    bool endedByTransport() const { return mParams.transportGone.load(); }

    void setPollingEnabled(bool enabled) { mParams.pollingEnabled.store(enabled); }
    bool pollingEnabled() const { return mParams.pollingEnabled.load(); }

private:
    ObdThreadParams mParams;
    std::thread mThread;
};

}  // namespace kvx
