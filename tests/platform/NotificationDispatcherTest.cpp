/*
 * Checks how events raised on worker threads reach a handler on the thread that owns the
 * dispatcher. Posted events return to the worker at once and sit in a queue until the owner
 * dispatches them, while blocking events hold the worker until the handler has run. The owner must
 * therefore keep serving while it waits for a worker, and may join it only afterwards. The
 * recording handler notes event, value, text and thread, so order and thread can be compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/MarshalledEvents.h"
#include "platform/NotificationDispatcher.h"
#include "platform/WorkerEvents.h"
#include "support/RecordingEvents.h"

namespace kvx {
namespace {

using test::Ev;
using test::RecordingEvents;

TEST(NotificationDispatcher, PostedEventsArriveInOrderOnTheOwnerThread) {
    RecordingEvents handler;
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    std::thread worker([&] {
        events.connectionLost(LinkPipe::Data);
        events.recordWriteFailed(kCauseDiskFull);
        events.titleChanged();
        events.obdTimeout();
        events.deviceChanged();
        events.connectionLost(LinkPipe::Obd);
    });
    // Joining without serving works here because none of these six events waits for its handler;
    // with a blocking event in the list this join would never return.
    worker.join();
    EXPECT_TRUE(handler.notes().empty()) << "posted events wait for the owner";
    dispatcher.dispatchPending();
    const auto notes = handler.notes();
    struct Expected {
        Ev event;
        std::uint32_t value;
    };
    // The value column carries the event's argument: the pipe as 2 or 3, the write failure's cause
    // as 13, and 0 for events without one.
    const Expected expected[] = {{Ev::ConnectionLost, 2}, {Ev::RecordWriteFailed, 13}, {Ev::TitleChanged, 0},
                                 {Ev::ObdTimeout, 0},     {Ev::DeviceChanged, 0},      {Ev::ConnectionLost, 3}};
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].event, expected[i].event);
        EXPECT_EQ(notes[i].value, expected[i].value);
        EXPECT_EQ(notes[i].thread, std::this_thread::get_id());
    }
}

// The owner waits for a worker to end while that worker is blocked in a
// blocking event: serving them during the wait lets both finish, and each
// handler has run before its sender goes on (so the sender's buffer was valid).
TEST(NotificationDispatcher, BlockingEventsAreServedWhileTheOwnerWaitsForTheirSender) {
    // Atomic because the handler raises it on the owner thread while the worker reads it between
    // its calls.
    std::atomic<int> handled{0};
    RecordingEvents handler([&](const RecordingEvents::Note&) { ++handled; });
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    Event terminated(true, false);
    std::vector<int> handledWhenReturned;  // worker only, read after join
    std::thread worker([&] {
        char line[16];
        std::strcpy(line, "41 0C 1A F8");
        events.fillDone(1600);
        handledWhenReturned.push_back(handled.load());
        events.obdLine(line);
        std::strcpy(line, "overwritten");  // the handler had its look before this
        handledWhenReturned.push_back(handled.load());
        // The pairs not listed are zero-filled; the whole block of kObdDataBlockPairs is still
        // sent, which is the value expected in its note.
        const ObdPidItem pairs[kObdDataBlockPairs] = {{0x0C, 1}, {0x0D, 2}};
        events.obdDataBlock(pairs);
        events.obdRawText("SEARCHING...");
        events.obdPrompt();
        events.layoutChanged();
        handledWhenReturned.push_back(handled.load());
        terminated.set();
    });
    // The wait must come before the join: only the owner can run the handlers the worker is
    // blocked on, so joining first would deadlock.
    EXPECT_TRUE(dispatcher.waitServing(terminated, kWaitForever));
    worker.join();
    // One handler has run after fillDone, two after obdLine, and the next four blocking events
    // bring the count to six.
    EXPECT_EQ(handledWhenReturned, (std::vector<int>{1, 2, 6}));
    const auto notes = handler.notes();
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].event, Ev::FillDone);
    EXPECT_EQ(notes[0].value, 1600u);
    EXPECT_EQ(notes[1].event, Ev::ObdLine);
    EXPECT_EQ(notes[1].text, "41 0C 1A F8");
    EXPECT_EQ(notes[2].event, Ev::ObdDataBlock);
    EXPECT_EQ(notes[2].value, kObdDataBlockPairs);
    EXPECT_EQ(notes[3].text, "SEARCHING...");
    EXPECT_EQ(notes[4].event, Ev::ObdPrompt);
    EXPECT_EQ(notes[5].event, Ev::LayoutChanged);
    for (const auto& note : notes) EXPECT_EQ(note.thread, std::this_thread::get_id());
}

// Two workers blocked at once are both served by one wait of the owner.
TEST(NotificationDispatcher, BlockingEventsOfSeveralWorkersAreAllServed) {
    RecordingEvents handler;
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int k = 0; k < 4; ++k) {
        workers.emplace_back([&, k] {
            // Steps of 100 keep the workers' values apart: worker 0 sends 0 to 49, worker 3 sends
            // 300 to 349.
            for (std::uint32_t i = 0; i < 50; ++i) events.fillDone(static_cast<std::uint32_t>(k) * 100 + i);
            ++finished;
        });
    }
    // This wait ends on a condition instead of an event, here once all four workers have counted
    // themselves finished.
    dispatcher.waitServing([&] { return finished.load() == 4; });
    for (auto& w : workers) w.join();
    EXPECT_EQ(handler.count(Ev::FillDone), 200u);
    // The last value of each worker, such as 349 for worker 3, must arrive exactly once.
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(handler.count(Ev::FillDone, k * 100 + 49), 1u);
}

TEST(NotificationDispatcher, BlockingEventOnTheOwnerThreadRunsAtOnce) {
    RecordingEvents handler;
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    // On the owner thread the handler has to run inside the call, since nobody else could serve it
    // while the owner is blocked.
    events.layoutChanged();
    EXPECT_EQ(handler.count(Ev::LayoutChanged), 1u);
    Event never(true, false);
    EXPECT_FALSE(dispatcher.waitServing(never, 20));
}

}  // namespace
}  // namespace kvx
