#include "acquisition/FillThread.h"

#include <chrono>

#include "platform/NamedObjects.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Threads.h"
#include "platform/WorkerEvents.h"

namespace kvx {

FillThread::FillThread(WorkerEvents& events, std::function<std::uint32_t()> fill)
    : mEvents(events), mFill(std::move(fill)) {}

FillThread::~FillThread() {
    if (mThread.joinable()) stop(nullptr);
}

void FillThread::start() {
    if (mThread.joinable()) return;
    // Held here too, so the stop request reaches the objects the thread waits on.
    mTerminate = createEvent(kFillTerminateName, false, false);
    mTerminated = createEvent(kFillTerminatedName, false, false);
    mThread = startThread("kvx-fill", ThreadPriority::Lowest, [this] { run(); });
}

void FillThread::run() {
    auto terminate = createEvent(kFillTerminateName, false, false);
    auto terminated = createEvent(kFillTerminatedName, false, false);
    auto request = createEvent(kFillRequestName, false, false);
    auto fillLock = createSemaphore(kFillLockName, 1, 1);

    while (terminate->wait(0) != WaitResult::Signalled) {
        if (fillLock->wait(kFillLockTimeoutMs) == WaitResult::Signalled) {
            const std::uint32_t count = mFill();
            mEvents.fillDone(count);
            fillLock->release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFillPauseMs));
        (void)request->wait(kWaitForever);
    }
    terminated->set();
}

void FillThread::stop(NotificationDispatcher* ownerDispatcher) {
    if (!mThread.joinable()) return;
    auto request = createEvent(kFillRequestName, false, false);
    mTerminate->set();
    request->set();
    if (ownerDispatcher)
        ownerDispatcher->waitServing(*mTerminated, kWaitForever);
    else
        (void)mTerminated->wait(kWaitForever);
    mThread.join();
}

}  // namespace kvx
