/*
 * Turns worker events into work for the dispatcher's owner thread, by two routes. Posted events
 * travel as a plain function, the handler's address, one number and a text, and the raising thread
 * goes on at once. Blocking events travel as a lambda that refers to the raising thread's stack.
 * Both routes use the handler by reference, so it must outlive the items still queued for it.
 */
#include "platform/MarshalledEvents.h"

#include "platform/NotificationDispatcher.h"

namespace kvx {

MarshalledEvents::MarshalledEvents(NotificationDispatcher& dispatcher, WorkerEvents& handler)
    : mDispatcher(dispatcher), mHandler(handler) {}

namespace {
WorkerEvents& handlerOf(void* target) { return *static_cast<WorkerEvents*>(target); }
}  // namespace

// The lambdas passed here capture nothing, since only such a lambda converts to the plain pointer
// Deliver; what the handler needs has to fit in value and text.
void MarshalledEvents::post(Deliver deliver, std::uint32_t value, std::string_view text) {
    mDispatcher.post({deliver, &mHandler, value}, text);
}

void MarshalledEvents::connectionLost(LinkPipe pipe) {
    post([](void* h, std::uint32_t v, std::string_view) { handlerOf(h).connectionLost(static_cast<LinkPipe>(v)); },
         static_cast<std::uint32_t>(pipe));
}

void MarshalledEvents::obdTimeout() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).obdTimeout(); }, 0);
}

void MarshalledEvents::titleChanged() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).titleChanged(); }, 0);
}

void MarshalledEvents::recordWriteFailed(std::uint32_t cause) {
    post([](void* h, std::uint32_t v, std::string_view) { handlerOf(h).recordWriteFailed(v); }, cause);
}

void MarshalledEvents::deviceChanged() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).deviceChanged(); }, 0);
}

void MarshalledEvents::singleShotCaught() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).singleShotCaught(); }, 0);
}

// The handler gets a view of the dispatcher's copy, cut to kMaxPostedText bytes, and must not keep
// it after the call.
void MarshalledEvents::obdRawText(std::string_view text) {
    post([](void* h, std::uint32_t, std::string_view t) { handlerOf(h).obdRawText(t); }, 0, text);
}

void MarshalledEvents::obdPrompt() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).obdPrompt(); }, 0);
}

void MarshalledEvents::obdLine(std::string_view line, bool echo) {
    post([](void* h, std::uint32_t v, std::string_view t) { handlerOf(h).obdLine(t, v != 0); }, echo ? 1 : 0, line);
}

void MarshalledEvents::obdLinkEnded() {
    post([](void* h, std::uint32_t, std::string_view) { handlerOf(h).obdLinkEnded(); }, 0);
}

// Capturing by reference is sound because the call returns only after the handler has run.
// Blocking calls are served ahead of posted items, so this event can overtake an obdLine raised
// earlier.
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
