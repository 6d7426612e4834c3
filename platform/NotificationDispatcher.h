#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/NotificationSink.h"

namespace kvx {

class Event;

// A NotificationSink that delivers on one owner thread (the user-interface thread).
//
// Posts are queued and handled in arrival order by dispatchPending(). Sends and
// blocking calls wait until the owner has run them. Whenever the owner waits for
// a worker it uses waitServing(), which keeps running pending sends and blocking
// calls while it waits: a worker blocked in send() can then never deadlock with
// an owner that waits for that worker to end.
class NotificationDispatcher final : public NotificationSink {
public:
    using Handler = std::function<std::intptr_t(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)>;

    // `wake` is called (from any thread) whenever work is queued; it must make the
    // owner thread call dispatchPending() soon, for example by posting an event.
    NotificationDispatcher(Handler handler, std::function<void()> wake);

    void post(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;
    std::intptr_t send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;

    // Runs `call` on the owner thread and waits for it (at once when already there).
    void invokeBlocking(const std::function<void()>& call);

    // Owner thread: runs every queued send and blocking call, then every queued post.
    void dispatchPending();
    // Owner thread: runs queued sends and blocking calls only.
    void serveSends();
    // Owner thread: waits for `event` (kWaitForever allowed) while serving sends; true when signalled.
    bool waitServing(Event& event, std::uint32_t timeoutMs);
    // Owner thread: waits until `done()` is true while serving sends.
    void waitServing(const std::function<bool()>& done);

    // The owner is the thread that constructed the dispatcher.
    bool onOwnerThread() const { return std::this_thread::get_id() == mOwner; }

private:
    struct Posted {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    struct Call {
        const std::function<void()>* body;
        bool done = false;
    };

    bool runOneCall();

    Handler mHandler;
    std::function<void()> mWake;
    const std::thread::id mOwner;

    std::mutex mMutex;  // guards mPosted, mCalls and every Call::done
    std::condition_variable mCallDone;
    std::condition_variable mCallQueued;
    std::deque<Posted> mPosted;
    std::deque<Call*> mCalls;
};

}  // namespace kvx
