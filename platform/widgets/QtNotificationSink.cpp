#include "platform/widgets/QtNotificationSink.h"

#include <QCoreApplication>
#include <QEvent>

namespace kvx {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

QtNotificationSink::QtNotificationSink(NotificationDispatcher::Handler handler, QObject* parent)
    : QObject(parent), mDispatcher(std::move(handler), [this] { wake(); }) {}

// The owner stops every worker before this goes, so nothing can still be queued by then.
QtNotificationSink::~QtNotificationSink() = default;

void QtNotificationSink::post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    mDispatcher.post(message, wParam, lParam);
}

std::intptr_t QtNotificationSink::send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    return mDispatcher.send(message, wParam, lParam);
}

void QtNotificationSink::wake() {
    if (!mWakePending.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

void QtNotificationSink::customEvent(QEvent* event) {
    if (event->type() != kWakeEvent) return;
    // Cleared before running, so that work queued meanwhile posts a new wake-up.
    mWakePending.store(false);
    mDispatcher.dispatchPending();
}

}  // namespace kvx
