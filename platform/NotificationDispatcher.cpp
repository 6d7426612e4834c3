#include "platform/NotificationDispatcher.h"

#include <chrono>

#include "platform/Event.h"

namespace kvx {

NotificationDispatcher::NotificationDispatcher(Handler handler, std::function<void()> wake)
    : mHandler(std::move(handler)), mWake(std::move(wake)), mOwner(std::this_thread::get_id()) {}

void NotificationDispatcher::post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard lock(mMutex);
        mPosted.push_back({message, wParam, lParam});
    }
    if (mWake) mWake();
}

std::intptr_t NotificationDispatcher::send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::intptr_t result = 0;
    invokeBlocking([&] { result = mHandler(message, wParam, lParam); });
    return result;
}

void NotificationDispatcher::invokeBlocking(const std::function<void()>& call) {
    if (onOwnerThread()) {
        call();
        return;
    }
    Call pending{&call};
    {
        std::lock_guard lock(mMutex);
        mCalls.push_back(&pending);
    }
    mCallQueued.notify_all();
    if (mWake) mWake();
    std::unique_lock lock(mMutex);
    mCallDone.wait(lock, [&] { return pending.done; });
}

bool NotificationDispatcher::runOneCall() {
    Call* call = nullptr;
    {
        std::lock_guard lock(mMutex);
        if (mCalls.empty()) return false;
        call = mCalls.front();
        mCalls.pop_front();
    }
    (*call->body)();
    {
        std::lock_guard lock(mMutex);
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
        if (mHandler) mHandler(next.message, next.wParam, next.lParam);
        serveSends();
    }
}

bool NotificationDispatcher::waitServing(Event& event, std::uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        serveSends();
        if (event.wait(0) == WaitResult::Signalled) return true;
        if (timeoutMs != kWaitForever) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= std::chrono::milliseconds(timeoutMs)) return false;
        }
        std::unique_lock lock(mMutex);
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return !mCalls.empty(); });
    }
}

void NotificationDispatcher::waitServing(const std::function<bool()>& done) {
    for (;;) {
        serveSends();
        if (done()) return;
        std::unique_lock lock(mMutex);
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return !mCalls.empty(); });
    }
}

}  // namespace kvx
