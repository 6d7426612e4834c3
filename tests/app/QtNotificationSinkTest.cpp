/*
 * Checks the two ways a worker can pass a message to the sink: post queues it and returns, send
 * waits and brings back the handler's result. The handler runs when the owning thread processes Qt
 * events.
 */
#include "platform/widgets/QtNotificationSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>


namespace kvx {
namespace {

TEST(QtNotificationSink, PostsArriveInOrderThroughTheEventLoop) {
    std::vector<std::uintptr_t> order;
    // The vector needs no lock: it is filled on the test's thread, after the worker has ended.
    QtNotificationSink sink([&](std::uint32_t, std::uintptr_t w, std::intptr_t) {
        order.push_back(w);
        return std::intptr_t{0};
    });
    std::thread worker([&] {
        for (std::uintptr_t i = 0; i < 200; ++i) sink.post(0x401, i);
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the event loop does";
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), std::size_t{200}, 2000);
    for (std::uintptr_t i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(QtNotificationSink, SendFromAWorkerIsServedByTheEventLoop) {
    std::atomic<bool> onOwner{false};
    const auto owner = std::this_thread::get_id();
    QtNotificationSink sink([&](std::uint32_t, std::uintptr_t w, std::intptr_t l) {
        onOwner = std::this_thread::get_id() == owner;
        return static_cast<std::intptr_t>(w) + l;
    });
    std::atomic<std::intptr_t> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = sink.send(0x409, 40, 2);
        done = true;
    });
    // Events must be processed before the join, because the worker stays inside send until the
    // handler returns 40 + 2 = 42.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(onOwner.load());
    // On the owner thread a send runs at once.
    EXPECT_EQ(sink.send(0x409, 1, 1), 2);
}

}  // namespace
}  // namespace kvx
