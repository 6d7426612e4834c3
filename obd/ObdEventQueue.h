#pragma once

#include <cstdint>

#include "platform/Event.h"
#include "platform/MarshalledEvents.h"
#include "platform/NotificationDispatcher.h"
#include "platform/WorkerEvents.h"

namespace kvx {

// The events of an OBD run without a window: whatever the link thread and the
// device link raise is posted into a queue (the window's MarshalledEvents and
// NotificationDispatcher, so the texts are copied as they are for the window)
// and handed to the receiver on the thread that built the queue, when that
// thread waits for them. Nothing is lost before a receiver is set: events
// wait in the queue until the next wait.
class ObdEventQueue {
public:
    ObdEventQueue();
    ObdEventQueue(const ObdEventQueue&) = delete;
    ObdEventQueue& operator=(const ObdEventQueue&) = delete;

    // Where workers raise their events (any thread).
    WorkerEvents& events() { return mMarshalled; }
    NotificationDispatcher& dispatcher() { return mDispatcher; }

    // Owner thread. Null: events are taken from the queue and dropped.
    void setReceiver(WorkerEvents* receiver) { mForward.receiver = receiver; }

    // Owner thread: waits until something is queued or `timeoutMs` has passed,
    // then hands everything queued to the receiver. False when nothing came.
    bool dispatchWithin(std::uint32_t timeoutMs);

private:
    // The receiver behind the marshalled events, which cannot be re-aimed.
    struct Forward final : WorkerEvents {
        WorkerEvents* receiver = nullptr;
        void connectionLost(LinkPipe pipe) override;
        void obdRawText(std::string_view text) override;
        void obdPrompt() override;
        void obdLine(std::string_view line, bool echo) override;
        void obdTimeout() override;
        void obdLinkEnded() override;
        void obdDataBlock(ObdDataBlock pairs) override;
    };

    Event mQueued{false, false};  // auto-reset: set by every post, taken by one wait
    Forward mForward;
    NotificationDispatcher mDispatcher{[this] { mQueued.set(); }};
    MarshalledEvents mMarshalled{mDispatcher, mForward};
};

}  // namespace kvx
