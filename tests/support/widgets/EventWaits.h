#pragma once

// Waiting in widget tests by processing the user-interface thread's events,
// never by a fixed sleep.

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <chrono>
#include <functional>

namespace kvx::test {

// Processes events until `done` or `ms` have passed; returns `done()`.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < deadline) QTest::qWait(5);
    return done();
}

// Runs `act` once `widget` is shown, from inside whatever modal loop shows it.
inline void whenShown(QWidget* widget, std::function<void()> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, widget, act = std::move(act)] {
        if (!widget->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start(5);
}

}  // namespace kvx::test
