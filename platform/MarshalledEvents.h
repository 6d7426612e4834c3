#pragma once

#include <cstdint>

#include "platform/WorkerEvents.h"

namespace kvx {

class NotificationDispatcher;

// Carries worker events to the owner thread of a dispatcher and raises them on
// `handler` there: posted events as small queued values (their texts copied
// into the dispatcher's queue), blocking events as a call that waits on the
// raising thread's stack (no allocation). Raised on the owner thread, a
// blocking event reaches the handler at once.
class MarshalledEvents final : public WorkerEvents {
public:
    MarshalledEvents(NotificationDispatcher& dispatcher, WorkerEvents& handler);

    void connectionLost(LinkPipe pipe) override;
    void obdTimeout() override;
    void titleChanged() override;
    void recordWriteFailed(std::uint32_t cause) override;
    void deviceChanged() override;
    void singleShotCaught() override;
    void obdRawText(std::string_view text) override;
    void obdPrompt() override;
    void obdLine(std::string_view line, bool echo) override;
    void obdLinkEnded() override;

    void obdDataBlock(ObdDataBlock pairs) override;
    void fillDone(std::uint32_t pointCount) override;
    void layoutChanged() override;

private:
    using Deliver = void (*)(void* handler, std::uint32_t value, std::string_view text);
    void post(Deliver deliver, std::uint32_t value, std::string_view text = {});

    NotificationDispatcher& mDispatcher;
    WorkerEvents& mHandler;
};

}  // namespace kvx
