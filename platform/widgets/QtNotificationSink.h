#pragma once

#include <QObject>

#include <atomic>

#include "platform/NotificationDispatcher.h"
#include "platform/NotificationSink.h"

namespace kvx {

// Connects a NotificationDispatcher to the Qt event loop of the thread that
// constructs it (the user-interface thread): whenever a worker queues a post, a
// send or a blocking call, one event is posted to this object, and its handler
// runs everything queued. Wake-ups are coalesced: at most one event is pending.
class QtNotificationSink final : public QObject, public NotificationSink {
    Q_OBJECT

public:
    explicit QtNotificationSink(NotificationDispatcher::Handler handler, QObject* parent = nullptr);
    ~QtNotificationSink() override;

    void post(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;
    std::intptr_t send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;

    // For invokeBlocking() and for the user-interface thread's waitServing().
    NotificationDispatcher& dispatcher() { return mDispatcher; }

protected:
    void customEvent(QEvent* event) override;

private:
    void wake();

    std::atomic<bool> mWakePending{false};
    NotificationDispatcher mDispatcher;
};

}  // namespace kvx
