/*
 * Checks that events raised on a worker thread reach the handler through the owner thread's Qt
 * event loop, in the order raised. One test queues events without waiting; in the other the worker
 * waits for its event while the owner processes events.
 */
#include "platform/widgets/QtDispatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/MarshalledEvents.h"
#include "support/RecordingEvents.h"

namespace kvx {
namespace {

using test::Ev;

TEST(QtDispatcher, PostedEventsArriveInOrderThroughTheEventLoop) {
    test::RecordingEvents handler;
    QtDispatcher qt;
    MarshalledEvents events(qt.dispatcher(), handler);
    std::thread worker([&] {
        for (std::uint32_t i = 0; i < 200; ++i) events.recordWriteFailed(i);
    });
    // The join returns before any event is processed, so the 200 calls cannot be waiting for the
    // handler.
    worker.join();
    EXPECT_TRUE(handler.notes().empty()) << "nothing runs before the event loop does";
    QTRY_COMPARE_WITH_TIMEOUT(handler.notes().size(), std::size_t{200}, 2000);
    const auto notes = handler.notes();
    for (std::uint32_t i = 0; i < 200; ++i) EXPECT_EQ(notes[i].value, i);
}

TEST(QtDispatcher, BlockingEventFromAWorkerIsServedByTheEventLoop) {
    test::RecordingEvents handler;
    QtDispatcher qt;
    MarshalledEvents events(qt.dispatcher(), handler);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        events.fillDone(42);
        done = true;
    });
    // This polls while processing events. Joining first would deadlock, since the worker is
    // waiting for this thread.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    worker.join();
    const auto notes = handler.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].value, 42u);
    EXPECT_EQ(notes[0].thread, std::this_thread::get_id());
    // On the owner thread a blocking event runs at once.
    events.fillDone(2);
    EXPECT_EQ(handler.count(Ev::FillDone, 2), 1u);
}

}  // namespace
}  // namespace kvx
