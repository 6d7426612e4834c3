#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/WorkerEvents.h"

namespace kvx::test {

// Which worker event a RecordingEvents note is.
enum class Ev {
    ConnectionLost,
    ObdTimeout,
    TitleChanged,
    RecordWriteFailed,
    DeviceChanged,
    SingleShotCaught,
    ObdRawText,
    ObdPrompt,
    ObdLine,
    ObdLinkEnded,
    ObdDataBlock,
    FillDone,
    LayoutChanged,
};

// Worker events recorded as they arrive, on whatever thread raises them; a test
// can wait for them. `onEvent`, when set, runs on the raising thread after the
// note is recorded (inside a blocking event, so the raiser still waits).
class RecordingEvents final : public WorkerEvents {
public:
    struct Note {
        Ev event;
        std::uint32_t value = 0;  // pipe number, cause, point count, number of pairs, or 1 for an echo
        std::string text;         // raw text and lines, copied
        std::thread::id thread;
    };

    RecordingEvents() = default;
    explicit RecordingEvents(std::function<void(const Note&)> onEvent) : mOnEvent(std::move(onEvent)) {}

    void connectionLost(LinkPipe pipe) override { add(Ev::ConnectionLost, static_cast<std::uint32_t>(pipe)); }
    void obdTimeout() override { add(Ev::ObdTimeout); }
    void titleChanged() override { add(Ev::TitleChanged); }
    void recordWriteFailed(std::uint32_t cause) override { add(Ev::RecordWriteFailed, cause); }
    void deviceChanged() override { add(Ev::DeviceChanged); }
    void singleShotCaught() override { add(Ev::SingleShotCaught); }
    void obdRawText(std::string_view text) override { add(Ev::ObdRawText, 0, text); }
    void obdPrompt() override { add(Ev::ObdPrompt); }
    void obdLine(std::string_view line, bool echo) override { add(Ev::ObdLine, echo ? 1 : 0, line); }
    void obdLinkEnded() override { add(Ev::ObdLinkEnded); }
    void obdDataBlock(ObdDataBlock pairs) override { add(Ev::ObdDataBlock, static_cast<std::uint32_t>(pairs.size())); }
    void fillDone(std::uint32_t pointCount) override { add(Ev::FillDone, pointCount); }
    void layoutChanged() override { add(Ev::LayoutChanged); }

    std::vector<Note> notes() const {
        std::lock_guard lock(mMutex);
        return mNotes;
    }
    std::size_t count(Ev event) const {
        std::lock_guard lock(mMutex);
        std::size_t n = 0;
        for (const Note& note : mNotes) n += note.event == event;
        return n;
    }
    std::size_t count(Ev event, std::uint32_t value) const {
        std::lock_guard lock(mMutex);
        std::size_t n = 0;
        for (const Note& note : mNotes) n += note.event == event && note.value == value;
        return n;
    }
    // Waits until at least `n` notes of `event` arrived; false after `timeoutMs`.
    bool waitFor(Ev event, std::size_t n, int timeoutMs) const {
        std::unique_lock lock(mMutex);
        return mAdded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            std::size_t seen = 0;
            for (const Note& note : mNotes) seen += note.event == event;
            return seen >= n;
        });
    }

private:
    void add(Ev event, std::uint32_t value = 0, std::string_view text = {}) {
        Note note{event, value, std::string(text), std::this_thread::get_id()};
        // The callback runs first: a waiter woken by the note sees what the
        // callback recorded about the moment of the event.
        if (mOnEvent) mOnEvent(note);
        {
            std::lock_guard lock(mMutex);
            mNotes.push_back(note);
        }
        mAdded.notify_all();
    }

    std::function<void(const Note&)> mOnEvent;
    mutable std::mutex mMutex;  // guards mNotes
    mutable std::condition_variable mAdded;
    std::vector<Note> mNotes;
};

}  // namespace kvx::test
