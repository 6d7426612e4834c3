/*
 * Checks how events raised through MarshalledEvents on worker threads reach a handler on the
 * thread that owns the dispatcher, here the test's own thread. Posted events return to the worker
 * at once and wait, with a copy of their text, until the owner calls dispatchPending. Blocking
 * events hold the worker until the handler has run, so the owner has to serve them with
 * waitServing before it joins the worker; a plain join would leave both waiting for each other.
 * The recording handler notes the event, value, text and thread of each call, and the tests
 * compare those notes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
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
        // One buffer is reused for several texts on purpose: an event that kept only the pointer
        // would arrive with a later text.
        char line[16];
        events.connectionLost(LinkPipe::Data);
        events.recordWriteFailed(kCauseDiskFull);
        events.titleChanged();
        std::strcpy(line, "SEARCHING...");
        events.obdRawText(line);
        std::strcpy(line, "0C\r\n");
        events.obdLine(line, true);
        std::strcpy(line, "41 0C 1A F8\r\n");
        events.obdLine(line, false);
        std::strcpy(line, "overwritten");  // the event took a copy
        events.obdPrompt();
        events.obdTimeout();
        events.deviceChanged();
        events.singleShotCaught();
        events.obdLinkEnded();
        events.connectionLost(LinkPipe::Obd);
    });
    // Joining before dispatching works here because none of these events waits for the owner.
    worker.join();
    EXPECT_TRUE(handler.notes().empty()) << "posted events wait for the owner";
    dispatcher.dispatchPending();
    const auto notes = handler.notes();
    struct Expected {
        Ev event;
        std::uint32_t value;
        const char* text;
    };
    const Expected expected[] = {{Ev::ConnectionLost, 2, ""},
                                 {Ev::RecordWriteFailed, 13, ""},
                                 {Ev::TitleChanged, 0, ""},
                                 {Ev::ObdRawText, 0, "SEARCHING..."},
                                 {Ev::ObdLine, 1, "0C\r\n"},
                                 {Ev::ObdLine, 0, "41 0C 1A F8\r\n"},
                                 {Ev::ObdPrompt, 0, ""},
                                 {Ev::ObdTimeout, 0, ""},
                                 {Ev::DeviceChanged, 0, ""},
                                 {Ev::SingleShotCaught, 0, ""},
                                 {Ev::ObdLinkEnded, 0, ""},
                                 {Ev::ConnectionLost, 3, ""}};
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].event, expected[i].event);
        EXPECT_EQ(notes[i].value, expected[i].value);
        EXPECT_EQ(notes[i].text, expected[i].text);
        EXPECT_EQ(notes[i].thread, std::this_thread::get_id());
    }
}

// More posted texts than the queues first hold, while they wrap around: each
// arrives whole and in order; a text beyond the longest is cut to it.
TEST(NotificationDispatcher, PostedTextsKeepTheirOrderWhileTheQueuesGrow) {
    RecordingEvents handler;
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    // The number identifies the text and the run of x varies its length: 98 gives "98x", because
    // 98 % 97 is 1. A lost, swapped or cut text therefore differs from the expected one.
    const auto textOf = [](int i) { return std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x'); };
    int raised = 0;
    std::size_t delivered = 0;
    for (int round = 0; round < 3; ++round) {
        // Each round leaves some behind, so the next one starts mid-queue.
        for (int k = 0; k < 700; ++k) events.obdLine(textOf(raised++), false);
        events.obdPrompt();
        dispatcher.dispatchPending();
        // 700 lines and one prompt per round.
        delivered += 701;
        ASSERT_EQ(handler.notes().size(), delivered);
    }
    const std::string longest(NotificationDispatcher::kMaxPostedText + 5, 'L');
    events.obdRawText(longest);
    dispatcher.dispatchPending();
    const auto notes = handler.notes();
    int line = 0;
    // Stops before the last note, which is the overlong raw text checked separately below.
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
        if (notes[i].event == Ev::ObdPrompt) continue;
        ASSERT_EQ(notes[i].text, textOf(line)) << i;
        ++line;
    }
    // Without this count, lines missing from the end would go unnoticed by the loop.
    EXPECT_EQ(line, raised);
    EXPECT_EQ(notes.back().text, longest.substr(0, NotificationDispatcher::kMaxPostedText));
}

// The owner waits for a worker to end while that worker is blocked in a
// blocking event: serving them during the wait lets both finish, and each
// handler has run before its sender goes on.
TEST(NotificationDispatcher, BlockingEventsAreServedWhileTheOwnerWaitsForTheirSender) {
    std::atomic<int> handled{0};
    RecordingEvents handler([&](const RecordingEvents::Note&) { ++handled; });
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    Event terminated(true, false);
    // The join gives the test thread a view of everything the worker wrote, so the vector needs no
    // lock.
    std::vector<int> handledWhenReturned;  // worker only, read after join
    std::thread worker([&] {
        events.fillDone(1600);
        handledWhenReturned.push_back(handled.load());
        // Only two pairs are filled and the rest are zero; the event still carries the whole
        // block, as its recorded value of kObdDataBlockPairs shows.
        const ObdPidItem pairs[kObdDataBlockPairs] = {{0x0C, 1}, {0x0D, 2}};
        events.obdDataBlock(pairs);
        handledWhenReturned.push_back(handled.load());
        events.layoutChanged();
        handledWhenReturned.push_back(handled.load());
        // Set after the last blocking event has returned, so the owner keeps serving until nothing
        // is left to serve.
        terminated.set();
    });
    EXPECT_TRUE(dispatcher.waitServing(terminated, kWaitForever));
    worker.join();
    // A sender released before its handler had run could have read a smaller count here.
    EXPECT_EQ(handledWhenReturned, (std::vector<int>{1, 2, 3}));
    const auto notes = handler.notes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].event, Ev::FillDone);
    EXPECT_EQ(notes[0].value, 1600u);
    EXPECT_EQ(notes[1].event, Ev::ObdDataBlock);
    EXPECT_EQ(notes[1].value, kObdDataBlockPairs);
    EXPECT_EQ(notes[2].event, Ev::LayoutChanged);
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
            // Worker k sends k * 100 to k * 100 + 49, for example 300 to 349 for k = 3, so the
            // ranges do not overlap and a value names its sender.
            for (std::uint32_t i = 0; i < 50; ++i) events.fillDone(static_cast<std::uint32_t>(k) * 100 + i);
            ++finished;
        });
    }
    // A worker counts itself finished only after its last event was handled. No event follows
    // that, so the wait has to notice the changed condition by itself.
    dispatcher.waitServing([&] { return finished.load() == 4; });
    for (auto& w : workers) w.join();
    EXPECT_EQ(handler.count(Ev::FillDone), 200u);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(handler.count(Ev::FillDone, k * 100 + 49), 1u);
}

TEST(NotificationDispatcher, BlockingEventOnTheOwnerThreadRunsAtOnce) {
    RecordingEvents handler;
    NotificationDispatcher dispatcher({});
    MarshalledEvents events(dispatcher, handler);
    // Queuing this and waiting would block the only thread that could serve it, so the handler is
    // called directly, without dispatchPending.
    events.layoutChanged();
    EXPECT_EQ(handler.count(Ev::LayoutChanged), 1u);
    Event never(true, false);
    // Nothing sets this event, so the wait gives up after 20 ms and reports false.
    EXPECT_FALSE(dispatcher.waitServing(never, 20));
}

}  // namespace
}  // namespace kvx
