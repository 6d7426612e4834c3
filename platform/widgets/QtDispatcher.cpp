#include "platform/widgets/QtDispatcher.h"

#include <QCoreApplication>
#include <QEvent>

namespace kvx {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

QtDispatcher::QtDispatcher(QObject* parent) : QObject(parent), mDispatcher([this] { wake(); }) {}

// The owner stops every worker before this goes, so nothing can still be queued by then.
QtDispatcher::~QtDispatcher() = default;

void QtDispatcher::wake() {
    if (!mWakePending.exchange(true)) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

void QtDispatcher::customEvent(QEvent* event) {
    if (event->type() != kWakeEvent) return;
    // Cleared before running, so that work queued meanwhile posts a new wake-up.
    mWakePending.store(false);
    mDispatcher.dispatchPending();
}

}  // namespace kvx
