#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Notifications.h"

namespace kvx {
namespace {

TEST(NotificationDispatcher, PostsArriveInOrderOnTheOwnerThread) {
    std::vector<std::uintptr_t> seen;
    NotificationDispatcher dispatcher(
        [&](std::uint32_t, std::uintptr_t w, std::intptr_t) {
            seen.push_back(w);
            return std::intptr_t{0};
        },
        {});
    std::thread worker([&] {
        for (std::uintptr_t i = 1; i <= 3; ++i) dispatcher.post(WM_CONNECTION_LOST, i);
    });
    worker.join();
    EXPECT_TRUE(seen.empty());
    dispatcher.dispatchPending();
    EXPECT_EQ(seen, (std::vector<std::uintptr_t>{1, 2, 3}));
}

// The owner waits for a worker to end while that worker is blocked in send():
// serving sends during the wait lets both finish.
TEST(NotificationDispatcher, WaitingForAWorkerServesItsSends) {
    std::atomic<std::thread::id> handledOn;
    NotificationDispatcher dispatcher(
        [&](std::uint32_t message, std::uintptr_t w, std::intptr_t) {
            handledOn = std::this_thread::get_id();
            return static_cast<std::intptr_t>(message + w);
        },
        {});
    Event terminated(true, false);
    std::intptr_t reply = 0;
    std::thread worker([&] {
        reply = dispatcher.send(WM_FILL_DONE, 7);
        terminated.set();
    });
    EXPECT_TRUE(dispatcher.waitServing(terminated, kWaitForever));
    worker.join();
    EXPECT_EQ(reply, static_cast<std::intptr_t>(WM_FILL_DONE + 7));
    EXPECT_EQ(handledOn.load(), std::this_thread::get_id());
}

TEST(NotificationDispatcher, SendOnTheOwnerThreadRunsAtOnce) {
    int calls = 0;
    NotificationDispatcher dispatcher([&](std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t{++calls}; }, {});
    EXPECT_EQ(dispatcher.send(WM_LAYOUT_CHANGED), 1);
    Event never(true, false);
    EXPECT_FALSE(dispatcher.waitServing(never, 20));
}

}  // namespace
}  // namespace kvx
