#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace kvx {

class Event;

// Delivers work on one owner thread (the user-interface thread): the transport
// under MarshalledEvents and the prompt layer.
//
// Posted items are queued and run in arrival order by dispatchPending(); an item
// may carry a text, copied when it is posted. The queues grow when they are full
// and are kept, so posting allocates nothing once they are large enough. Blocking
// calls wait until the owner has run them; they allocate nothing (the call lives
// on the caller's stack). Whenever the owner waits for a worker it uses
// waitServing(), which keeps running pending blocking calls while it waits: a
// worker blocked in a call can then never deadlock with an owner that waits for
// that worker to end.
class NotificationDispatcher {
public:
    // A posted item: `deliver(target, value, text)` runs on the owner thread;
    // `text` is the copy made by post(), valid during the call.
    struct Posted {
        void (*deliver)(void* target, std::uint32_t value, std::string_view text) = nullptr;
        void* target = nullptr;
        std::uint32_t value = 0;
    };
    // The longest text an item carries; a longer one is cut to it.
    static constexpr std::size_t kMaxPostedText = 1024;

    // `wake` is called (from any thread) whenever work is queued; it must make the
    // owner thread call dispatchPending() soon, for example by posting an event.
    explicit NotificationDispatcher(std::function<void()> wake);
    NotificationDispatcher(const NotificationDispatcher&) = delete;
    NotificationDispatcher& operator=(const NotificationDispatcher&) = delete;

    // Any thread: queues `item` with a copy of `text` and returns at once.
    void post(const Posted& item, std::string_view text = {});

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

    // A posted item in the queue, and how many bytes of the text queue are its.
    struct Queued {
        Posted item;
        std::uint32_t textLength = 0;
    };

    void runOnOwner(Call& call);
    bool runOneCall();
    // With mMutex held: takes the oldest item and copies its text out; false when none.
    bool takePosted(Queued& next, char* text);
    // With mMutex held.
    void pushPosted(const Posted& item, std::string_view text);

    std::function<void()> mWake;
    const std::thread::id mOwner;

    // Guards the posted queues (mPosted, mPostedFirst, mPostedCount, mTexts,
    // mTextFirst, mTextCount), the call queue (mFirstCall, mLastCall, Call::next)
    // and every Call::done.
    std::mutex mMutex;
    std::condition_variable mCallDone;
    std::condition_variable mCallQueued;
    // Rings: the posted items in arrival order and their texts, back to back.
    std::vector<Queued> mPosted;
    std::size_t mPostedFirst = 0;
    std::size_t mPostedCount = 0;
    std::vector<char> mTexts;
    std::size_t mTextFirst = 0;
    std::size_t mTextCount = 0;
    Call* mFirstCall = nullptr;  // the calls in arrival order, linked through Call::next
    Call* mLastCall = nullptr;
};

}  // namespace kvx
