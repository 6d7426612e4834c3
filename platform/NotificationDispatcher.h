#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace kvx {

class Event;

// Delivers work on one owner thread (the user-interface thread): the transport
// under MarshalledEvents and the prompt layer.
//
// Posted items are queued and run in arrival order by dispatchPending(). Blocking
// calls wait until the owner has run them; they allocate nothing (the call lives
// on the caller's stack). Whenever the owner waits for a worker it uses
// waitServing(), which keeps running pending blocking calls while it waits: a
// worker blocked in a call can then never deadlock with an owner that waits for
// that worker to end.
class NotificationDispatcher {
public:
    // A posted item: `deliver(target, value)` runs on the owner thread.
    struct Posted {
        void (*deliver)(void* target, std::uint32_t value) = nullptr;
        void* target = nullptr;
        std::uint32_t value = 0;
    };

    // `wake` is called (from any thread) whenever work is queued; it must make the
    // owner thread call dispatchPending() soon, for example by posting an event.
    explicit NotificationDispatcher(std::function<void()> wake);
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    // Any thread: queues `item` and returns at once.
    void post(const Posted& item);

    // Runs `call` on the owner thread and waits for it (at once when already there).
    template <typename F>
    void invokeBlocking(F&& call) {
        if (onOwnerThread()) {
            call();
            return;
        }
        using Callable = std::remove_reference_t<F>;
        Call pending{[](void* c) { (*static_cast<Callable*>(c))(); }, const_cast<void*>(static_cast<const void*>(&call))};
        runOnOwner(pending);
    }

    // Owner thread: runs every queued blocking call, then every queued post.
    void dispatchPending();
    // Owner thread: runs queued blocking calls only.
    void serveSends();
    // Owner thread: waits for `event` (kWaitForever allowed) while serving blocking calls; true when signalled.
    bool waitServing(Event& event, std::uint32_t timeoutMs);
    // Owner thread: waits until `done()` is true while serving blocking calls.
    void waitServing(const std::function<bool()>& done);

    // The owner is the thread that constructed the dispatcher.
    bool onOwnerThread() const { return std::this_thread::get_id() == mOwner; }

private:
    // A blocking call waiting in the queue; it lives on the waiting caller's stack.
    struct Call {
        void (*run)(void* context);
        void* context;
        Call* next = nullptr;
        bool done = false;
    };

    void runOnOwner(Call& call);
    bool runOneCall();

    std::function<void()> mWake;
    const std::thread::id mOwner;

    std::mutex mMutex;  // guards mPosted, the call queue (mFirstCall, mLastCall, Call::next) and every Call::done
    std::condition_variable mCallDone;
    std::condition_variable mCallQueued;
    std::deque<Posted> mPosted;
    Call* mFirstCall = nullptr;  // the calls in arrival order, linked through Call::next
    Call* mLastCall = nullptr;
};

}  // namespace kvx
