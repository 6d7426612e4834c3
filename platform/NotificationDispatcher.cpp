/*
 * Keeps two queues under one mutex: rings for posted items and their texts, and a linked list of
 * blocking calls. The owner thread empties both, serving the calls first and again after each
 * posted item. Handlers and calls run with the mutex released, so they may post or dispatch again
 * themselves.
 */
#include "platform/NotificationDispatcher.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/Event.h"

namespace kvx {

namespace {
// Room for a burst of OBD lines before either queue has to grow.
constexpr std::size_t kInitialPosted = 256;
constexpr std::size_t kInitialTextBytes = 16 * 1024;
}  // namespace

// The rings are created at full size, not just reserved, because their size() is the modulus of
// the index arithmetic.
NotificationDispatcher::NotificationDispatcher(std::function<void()> wake)
    : mWake(std::move(wake)), mOwner(std::this_thread::get_id()), mPosted(kInitialPosted), mTexts(kInitialTextBytes) {}

void NotificationDispatcher::post(const Posted& item, std::string_view text) {
    {
        std::lock_guard lock(mMutex);
        pushPosted(item, text.substr(0, std::min(text.size(), kMaxPostedText)));
    }
    // Called after the lock is released, so a wake function may use the dispatcher without
    // deadlocking on mMutex.
    if (mWake) mWake();
}

// A text has no stored offset, only a length, so items and texts must enter and leave their rings
// in the same order.
void NotificationDispatcher::pushPosted(const Posted& item, std::string_view text) {
    if (mPostedCount == mPosted.size()) {
        std::vector<Queued> grown(2 * mPosted.size());
        // Growing unrolls the ring so that the oldest item lands at 0: with size 256 and first
        // 250, slot 250 moves to 0 and slot 0 to 6.
        for (std::size_t i = 0; i < mPostedCount; ++i) grown[i] = mPosted[(mPostedFirst + i) % mPosted.size()];
        mPosted.swap(grown);
        mPostedFirst = 0;
    }
    if (mTextCount + text.size() > mTexts.size()) {
        std::vector<char> grown(std::max(2 * mTexts.size(), mTextCount + text.size()));
        for (std::size_t i = 0; i < mTextCount; ++i) grown[i] = mTexts[(mTextFirst + i) % mTexts.size()];
        mTexts.swap(grown);
        mTextFirst = 0;
    }
    mPosted[(mPostedFirst + mPostedCount) % mPosted.size()] = {item, static_cast<std::uint32_t>(text.size())};
    ++mPostedCount;
    for (std::size_t i = 0; i < text.size(); ++i) mTexts[(mTextFirst + mTextCount + i) % mTexts.size()] = text[i];
    mTextCount += text.size();
}

// `text` must have room for kMaxPostedText bytes, the limit post() cuts to.
bool NotificationDispatcher::takePosted(Queued& next, char* text) {
    if (mPostedCount == 0) return false;
    next = mPosted[mPostedFirst];
    mPostedFirst = (mPostedFirst + 1) % mPosted.size();
    --mPostedCount;
    for (std::size_t i = 0; i < next.textLength; ++i) text[i] = mTexts[(mTextFirst + i) % mTexts.size()];
    mTextFirst = (mTextFirst + next.textLength) % mTexts.size();
    mTextCount -= next.textLength;
    return true;
}

// Must not be reached on the owner thread, which would then wait for itself; invokeBlocking() sees
// to that.
void NotificationDispatcher::runOnOwner(Call& call) {
    {
        std::lock_guard lock(mMutex);
        if (mLastCall != nullptr)
            mLastCall->next = &call;
        else
            mFirstCall = &call;
        mLastCall = &call;
    }
    // This reaches an owner sitting in waitServing(); mWake reaches one that is not.
    mCallQueued.notify_all();
    if (mWake) mWake();
    std::unique_lock lock(mMutex);
    mCallDone.wait(lock, [&] { return call.done; });
}

bool NotificationDispatcher::runOneCall() {
    Call* call = nullptr;
    {
        std::lock_guard lock(mMutex);
        if (mFirstCall == nullptr) return false;
        call = mFirstCall;
        // Unlinked before it runs, so a nested serveSends() cannot run the same call twice.
        mFirstCall = call->next;
        if (mFirstCall == nullptr) mLastCall = nullptr;
    }
    call->run(call->context);
    {
        std::lock_guard lock(mMutex);
        // Once done is seen, the caller may return and its Call vanish, so nothing touches `call`
        // after this block.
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
    // The text is copied out of the queue before the item runs: a handler that
    // opens a modal dialog dispatches the items behind it meanwhile.
    std::array<char, kMaxPostedText> text;
    for (;;) {
        Queued next{};
        {
            std::lock_guard lock(mMutex);
            if (!takePosted(next, text.data())) return;
        }
        if (next.item.deliver != nullptr)
            next.item.deliver(next.item.target, next.item.value, std::string_view(text.data(), next.textLength));
        // Lets a blocked worker in between two posted items instead of after the whole backlog.
        serveSends();
    }
}

// Serves and tests once even with a time-out of 0. The time-out is checked only between calls, so
// a long call can overrun it. Posted items stay queued.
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
        // Setting the event does not signal mCallQueued, so the sleep is limited to 2 ms before
        // the event is tested again; a queued call ends it sooner.
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return mFirstCall != nullptr; });
    }
}

// `done` runs on the owner thread without mMutex held, again after each wake or 2 ms sleep, so it
// should be cheap.
void NotificationDispatcher::waitServing(const std::function<bool()>& done) {
    for (;;) {
        serveSends();
        if (done()) return;
        std::unique_lock lock(mMutex);
        mCallQueued.wait_for(lock, std::chrono::milliseconds(2), [this] { return mFirstCall != nullptr; });
    }
}

}  // namespace kvx
