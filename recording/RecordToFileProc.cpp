#include "recording/RecordToFileProc.h"

#include <span>

#include "acquisition/SampleStore.h"
#include "platform/Semaphore.h"
#include "platform/WorkerEvents.h"
#include "recording/BlockWriter.h"

namespace kvx {
namespace {

// One pass over the pending blocks, buffer lock held by the caller. False after a failed write.
bool writePending(RecordThreadParams& params, RecordingFile& file, BlockWriter& writer, WorkerEvents& events) {
    SampleStore& store = *params.store;
    const std::span<const SampleBlock> ring(store.ringData(), kRingSlots);
    const std::uint32_t from = store.recordIndex();
    const BlockWriteResult r = writer.writeRange(file, ring, from, store.writeIndex());
    for (std::uint32_t k = 0; k < r.written; ++k) store.addRecordedTime();
    store.setRecordIndex(from + r.written);
    params.written.fetch_add(r.written, std::memory_order_relaxed);
    if (r.ok()) return true;
    params.writeError.store(r.error, std::memory_order_release);
    events.recordWriteFailed(static_cast<std::uint32_t>(r.cause()));
    return false;
}

}  // namespace

int RecordToFileProc(RecordThreadParams& params, RecordingFile& file, BlockWriter& writer, WorkerEvents& events) {
    params.written.store(0, std::memory_order_relaxed);
    params.writeError.store(0, std::memory_order_relaxed);
    params.running.store(true);
    SampleStore& store = *params.store;
    Event& needRecord = store.needRecordEvent();
    bool failed = store.ringData() == nullptr;
    while (!params.stop.load()) {
        if (needRecord.wait(kRecordWakeWaitMs) != WaitResult::Signalled) continue;
        // Reset before the blocks are taken: a batch the converter adds meanwhile
        // sets it again, so no wake-up is lost. After a failure the thread only
        // waits for its stop.
        needRecord.reset();
        if (failed) continue;
        SemaphoreGuard lock(store.bufferLock(), kRecordLockWaitMs);
        if (!lock.held()) {
            needRecord.set();  // the blocks are still there: try again on the next pass
            continue;
        }
        failed = !writePending(params, file, writer, events);
    }
    if (!failed) {
        SemaphoreGuard lock(store.bufferLock(), kRecordLockWaitMs);
        if (lock.held()) (void)writePending(params, file, writer, events);
    }
    params.running.store(false);
    params.stop.store(false);
    return 0;
}

}  // namespace kvx
