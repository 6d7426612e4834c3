/*
 * Starts, stops and joins the thread that runs OBDLinkProc on the parameter block held here. A
 * joinable thread counts as started, so even after the procedure has ended by itself, start and
 * useTransport do nothing until stop has joined it.
 */
#include "obd/ObdLinkThread.h"

#include "platform/NotificationDispatcher.h"
#include "platform/Threads.h"

namespace kvx {

ObdLinkThread::ObdLinkThread(COBDInterface& obd, ObdTransport& transport, WorkerEvents& events, TickSource& clock) {
    mParams.obd = &obd;
    mParams.transport = &transport;
    mParams.events = &events;
    mParams.clock = &clock;
}

ObdLinkThread::~ObdLinkThread() { stop(nullptr); }

void ObdLinkThread::start() {
    if (started()) return;
    // Left set from an earlier run, these would end the new thread at once and let a later stop
    // skip its serving wait.
    mParams.terminate.reset();
    mParams.terminated.reset();
    mParams.pollingEnabled.store(true);
    mParams.transportGone.store(false);
    mThread = startThread("obd-link", ThreadPriority::Normal, [this] { OBDLinkProc(mParams); });
}

void ObdLinkThread::useTransport(ObdTransport& transport) {
    if (!started()) mParams.transport = &transport;
}

void ObdLinkThread::stop(NotificationDispatcher* dispatcher) {
    if (!started()) return;
    mParams.terminate.set();
    if (dispatcher != nullptr && dispatcher->onOwnerThread()) {
        // A bare join would block the owner thread without serving calls, so join comes only after
        // terminated is set.
        dispatcher->waitServing(mParams.terminated, kWaitForever);
    } else {
        (void)mParams.terminated.wait(kWaitForever);
    }
    mThread.join();
}

}  // namespace kvx
