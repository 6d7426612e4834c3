#pragma once

#include <QObject>

#include <atomic>

#include "platform/NotificationDispatcher.h"

namespace kvx {

// Connects a NotificationDispatcher to the Qt event loop of the thread that
// constructs it (the user-interface thread): whenever a worker queues a posted
// event or a blocking call, one event is posted to this object, and its handler
// runs everything queued. Wake-ups are coalesced: at most one event is pending.
class QtDispatcher final : public QObject {
    Q_OBJECT

public:
    explicit QtDispatcher(QObject* parent = nullptr);
    ~QtDispatcher() override;

    // For MarshalledEvents, invokeBlocking() and the user-interface thread's waitServing().
    NotificationDispatcher& dispatcher() { return mDispatcher; }

protected:
    void customEvent(QEvent* event) override;

private:
    void wake();

    std::atomic<bool> mWakePending{false};
    NotificationDispatcher mDispatcher;
};

}  // namespace kvx
