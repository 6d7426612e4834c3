/*
 * Keeps notifications in arrival order for a test to inspect later; post and send append under the
 * same mutex that the readers take, so a test may read while other threads still notify.
 */
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/NotificationSink.h"

namespace kvx::test {

// A NotificationSink that records what was posted or sent, from any thread.
class RecordingSink final : public NotificationSink {
public:
    struct Note {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        // True from post(), false from send().
        bool posted;
    };
    void post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mMutex);
        mNotes.push_back({message, wParam, lParam, true});
    }
    std::intptr_t send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mMutex);
        mNotes.push_back({message, wParam, lParam, false});
        // No handler runs, so the sender gets 0 at once.
        return 0;
    }
    // Returns a copy, which the caller can walk without the lock while more notes arrive.
    std::vector<Note> notes() const {
        std::lock_guard lock(mMutex);
        return mNotes;
    }
    // How many times `message` was posted with `wParam`.
    std::size_t count(std::uint32_t message, std::uintptr_t wParam) const {
        std::lock_guard lock(mMutex);
        std::size_t n = 0;
        // Each match adds 1; `posted` is not compared, so sent notes count too.
        for (const Note& note : mNotes) n += note.message == message && note.wParam == wParam;
        return n;
    }
    std::size_t count(std::uint32_t message) const {
        std::lock_guard lock(mMutex);
        std::size_t n = 0;
        for (const Note& note : mNotes) n += note.message == message;
        return n;
    }

private:
    mutable std::mutex mMutex;  // guards mNotes
    std::vector<Note> mNotes;
};

}  // namespace kvx::test
