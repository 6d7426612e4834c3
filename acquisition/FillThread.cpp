#include "acquisition/FillThread.h"

#include <chrono>

#include "platform/NotificationDispatcher.h"
#include "platform/Semaphore.h"
#include "platform/Threads.h"
#include "platform/WorkerEvents.h"

namespace kvx {

FillThread::FillThread(WorkerEvents& events, Semaphore& fillLock, std::function<std::uint32_t()> fill)
    : mEvents(events), mFillLock(fillLock), mFill(std::move(fill)) {}

FillThread::~FillThread() {
    if (mThread.joinable()) stop(nullptr);
}

void FillThread::start() {
    if (mThread.joinable()) return;
    mThread = startThread("kvx-fill", ThreadPriority::Lowest, [this] { run(); });
}

void FillThread::run() {
    while (mTerminate.wait(0) != WaitResult::Signalled) {
        // The fill may take the sample store's buffer lock while it holds this
        // one (a windowed reload); nothing takes them in the other order.
        if (mFillLock.wait(kFillLockTimeoutMs) == WaitResult::Signalled) {
            const std::uint32_t count = mFill();
            mEvents.fillDone(count);
            mFillLock.release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFillPauseMs));
        (void)mRequest.wait(kWaitForever);
    }
    mTerminated.set();
}

void FillThread::stop(NotificationDispatcher* ownerDispatcher) {
    if (!mThread.joinable()) return;
    mTerminate.set();
    mRequest.set();
    if (ownerDispatcher)
        ownerDispatcher->waitServing(mTerminated, kWaitForever);
    else
        (void)mTerminated.wait(kWaitForever);
    mThread.join();
}

}  // namespace kvx
