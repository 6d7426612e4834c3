#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "export/ExportProgress.h"
#include "export/RecordingExport.h"

namespace kvx {
class RecordingFile;
}

namespace kvx::cli {

// One export on a thread of its own, so the window's thread only shows its
// progress: exportRecording() over a recording someone holds open, with a
// cancel that may come at any time (before the first block too). The window
// reads progress() and finished() from a timer; nothing here waits on it.
class BackgroundExport final : private ExportProgress {
public:
    BackgroundExport() = default;
    ~BackgroundExport() override;  // cancels and joins a running export
    BackgroundExport(const BackgroundExport&) = delete;
    BackgroundExport& operator=(const BackgroundExport&) = delete;

    // Starts exporting `file` (named `path` in messages) as `request` asks.
    // `file` must stay open until finished().
    void start(RecordingFile& file, const std::string& path, ExportRequest request);
    void cancel() { mCancel.store(true, std::memory_order_relaxed); }

    bool finished() const { return mFinished.load(std::memory_order_acquire); }
    // Blocks until the export has ended (the tests; the window polls finished()).
    void waitFinished() { join(); }
    // 0 .. 1 of the work done.
    double progress() const;
    // After finished(): the output exists; otherwise error() says why (empty
    // when cancelled).
    bool succeeded() const { return mSucceeded; }
    bool cancelled() const override { return mCancel.load(std::memory_order_relaxed); }
    const std::string& error() const { return mError; }

private:
    void begin(std::uint64_t totalUnits) override { mTotal.store(totalUnits, std::memory_order_relaxed); }
    void update(std::uint64_t doneUnits, std::uint64_t) override { mDone.store(doneUnits, std::memory_order_relaxed); }
    void join();

    std::thread mThread;
    std::atomic<bool> mCancel{false};
    std::atomic<bool> mFinished{false};
    std::atomic<std::uint64_t> mTotal{0};
    std::atomic<std::uint64_t> mDone{0};
    // Written by the export thread before mFinished is set, read after.
    bool mSucceeded = false;
    std::string mError;
};

}  // namespace kvx::cli
