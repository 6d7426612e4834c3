/*
 * Passes worker events to a handler through a dispatcher, in one of two ways. Events that carry at
 * most one small number are queued and the raising thread goes on. Events that carry views, or
 * whose raiser has to wait for the handler, go through invokeBlocking. The handler and the
 * dispatcher are held by reference and must outlive this object.
 */
#include "platform/MarshalledEvents.h"

#include "platform/NotificationDispatcher.h"

namespace kvx {

MarshalledEvents::MarshalledEvents(NotificationDispatcher& dispatcher, WorkerEvents& handler)
    : mDispatcher(dispatcher), mHandler(handler) {}

namespace {
WorkerEvents& handlerOf(void* target) { return *static_cast<WorkerEvents*>(target); }
}  // namespace

// The queued item holds a plain function pointer, so the lambdas passed here capture nothing and
// get the handler and the number as arguments.
void MarshalledEvents::post(Deliver deliver, std::uint32_t value) { mDispatcher.post({deliver, &mHandler, value}); }

void MarshalledEvents::connectionLost(LinkPipe pipe) {
    post([](void* h, std::uint32_t v) { handlerOf(h).connectionLost(static_cast<LinkPipe>(v)); },
         static_cast<std::uint32_t>(pipe));
}

void MarshalledEvents::obdTimeout() {
    post([](void* h, std::uint32_t) { handlerOf(h).obdTimeout(); }, 0);
}

void MarshalledEvents::titleChanged() {
    post([](void* h, std::uint32_t) { handlerOf(h).titleChanged(); }, 0);
}

void MarshalledEvents::recordWriteFailed(std::uint32_t cause) {
    post([](void* h, std::uint32_t v) { handlerOf(h).recordWriteFailed(v); }, cause);
}

void MarshalledEvents::deviceChanged() {
    post([](void* h, std::uint32_t) { handlerOf(h).deviceChanged(); }, 0);
}

void MarshalledEvents::obdRawText(std::string_view text) {
    // Capturing by reference works because the call returns only after the handler has run, so the
    // viewed text is still alive.
    mDispatcher.invokeBlocking([&] { mHandler.obdRawText(text); });
}

void MarshalledEvents::obdPrompt() {
    mDispatcher.invokeBlocking([&] { mHandler.obdPrompt(); });
}

void MarshalledEvents::obdLine(std::string_view line) {
    mDispatcher.invokeBlocking([&] { mHandler.obdLine(line); });
}

void MarshalledEvents::obdDataBlock(ObdDataBlock pairs) {
    mDispatcher.invokeBlocking([&] { mHandler.obdDataBlock(pairs); });
}

void MarshalledEvents::fillDone(std::uint32_t pointCount) {
    mDispatcher.invokeBlocking([&] { mHandler.fillDone(pointCount); });
}

void MarshalledEvents::layoutChanged() {
    mDispatcher.invokeBlocking([&] { mHandler.layoutChanged(); });
}

}  // namespace kvx
