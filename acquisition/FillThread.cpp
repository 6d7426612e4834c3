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
        // The pause after a pass: the next pass starts no earlier than its end.
        // It is slept only when a request comes within it, not after every
        // pass: the display asks every 50 ms, so a sleep of its own would be a
        // wake-up per frame for nothing. A request during the pause stays set,
        // so passes start when they did with a plain sleep first.
        const auto pauseEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFillPauseMs);
        (void)mRequest.wait(kWaitForever);
        std::this_thread::sleep_until(pauseEnd);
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
