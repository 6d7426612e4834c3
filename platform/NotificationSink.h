#pragma once

#include <cstdint>

namespace kvx {

// What worker threads talk to the main window through.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    // Queues the notification for the user-interface thread and returns at once.
    virtual void post(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
    // Runs the handler on the user-interface thread and returns its result; the
    // caller blocks until then. Called on the user-interface thread it runs at once.
    virtual std::intptr_t send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;
};

}  // namespace kvx
