/*
 * Moves work from other threads to the owner thread through two queues under one mutex: posted
 * items, and blocking calls linked through their callers' stacks. Queuing either kind invokes the
 * wake callback; the owner then drains both in dispatchPending(), or the calls alone while it
 * waits for something else.
 */
#include "platform/NotificationDispatcher.h"

#include <chrono>

#include "platform/Event.h"

namespace kvx {

NotificationDispatcher::NotificationDispatcher(std::function<void()> wake)
    : mWake(std::move(wake)), mOwner(std::this_thread::get_id()) {}

void NotificationDispatcher::post(const Posted& item) {
    {
        std::lock_guard lock(mMutex);
        mPosted.push_back(item);
    }
    if (mWake) mWake();
}

void NotificationDispatcher::runOnOwner(Call& call) {
    {
        std::lock_guard lock(mMutex);
        if (mLastCall != nullptr)
            mLastCall->next = &call;
        else
            mFirstCall = &call;
        mLastCall = &call;
    }
    mCallQueued.notify_all();
    if (mWake) mWake();
    // The call lives on this thread's stack, so this must not return before the owner has finished
    // with it.
    std::unique_lock lock(mMutex);
    mCallDone.wait(lock, [&] { return call.done; });
}

bool NotificationDispatcher::runOneCall() {
    Call* call = nullptr;
    {
        std::lock_guard lock(mMutex);
        if (mFirstCall == nullptr) return false;
        call = mFirstCall;
        // Unlinked before it runs, so a call that itself ends up in serveSends() does not run
        // again.
        mFirstCall = call->next;
        if (mFirstCall == nullptr) mLastCall = nullptr;
    }
    call->run(call->context);
    {
        std::lock_guard lock(mMutex);
        // Once this is set and the lock released, the caller may return and its Call vanish, so
        // nothing below touches it.
        call->done = true;
    }
    mCallDone.notify_all();
    return true;
}

void NotificationDispatcher::serveSends() {
    while (runOneCall()) {
    }
}

void NotificationDispatcher::dispatchPending() {
    serveSends();
    for (;;) {
        Posted next{};
        {
            std::lock_guard lock(mMutex);
            if (mPosted.empty()) return;
            next = mPosted.front();
            mPosted.pop_front();
        }
        // Runs without the lock, so the handler can post again; this loop then delivers that item
        // too.
        if (next.deliver != nullptr) next.deliver(next.target, next.value);
        serveSends();
    }
}

bool NotificationDispatcher::waitServing(Event& event, std::uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        serveSends();
        // Polled before the time check, so even a time-out of 0 looks at the event once.
        if (event.wait(0) == WaitResult::Signalled) return true;
        if (timeoutMs != kWaitForever) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= std::chrono::milliseconds(timeoutMs)) return false;
        }
        std::unique_lock lock(mMutex);
        // A queued call ends this sleep early, but the event does not notify mCallQueued, so the 2
        // ms limit bounds how late its signal is seen.
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return mFirstCall != nullptr; });
    }
}

void NotificationDispatcher::waitServing(const std::function<bool()>& done) {
    for (;;) {
        serveSends();
        if (done()) return;
        std::unique_lock lock(mMutex);
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return mFirstCall != nullptr; });
    }
}

}  // namespace kvx
