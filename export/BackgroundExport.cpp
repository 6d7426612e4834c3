/*
 * Runs one export on a worker thread and publishes its progress through atomics. start() waits for
 * an earlier run before resetting the results; the destructor cancels first, then joins.
 */
#include "export/BackgroundExport.h"

#include <exception>
#include <utility>

#include "export/CliError.h"
#include "export/RecordingSource.h"

namespace kvx::cli {

BackgroundExport::~BackgroundExport() {
    cancel();
    join();
}

void BackgroundExport::start(RecordingFile& file, const std::string& path, ExportRequest request) {
    join();
    mFinished.store(false, std::memory_order_relaxed);
    mSucceeded = false;
    mError.clear();
    mTotal.store(0, std::memory_order_relaxed);
    mDone.store(0, std::memory_order_relaxed);
    mThread = std::thread([this, &file, path, request = std::move(request)] {
        try {
            RecordingSource source(file, path);
            exportRecording(source, request, *this);
            mSucceeded = true;
        } catch (const std::exception& error) {
            if (!cancelled()) mError = error.what();
        }
        // Stored last, with release order: whoever reads true through finished() also sees the
        // final mSucceeded and mError.
        mFinished.store(true, std::memory_order_release);
    });
}

double BackgroundExport::progress() const {
    const std::uint64_t total = mTotal.load(std::memory_order_relaxed);
    // The total is 0 until begin() reports it, and dividing by it would be meaningless.
    if (total == 0) return 0.0;
    return static_cast<double>(mDone.load(std::memory_order_relaxed)) / static_cast<double>(total);
}

void BackgroundExport::join() {
    if (mThread.joinable()) mThread.join();
}

}  // namespace kvx::cli
