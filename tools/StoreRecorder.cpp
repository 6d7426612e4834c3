/*
 * Moves blocks from the sample ring to a file in passes, each made under the store's buffer lock.
 * The loop wakes on the need-record event, and one last pass after the stop flag picks up what is
 * still in the ring. The result gathers block count and error over all passes.
 */
#include "tools/StoreRecorder.h"

#include <span>

#include "acquisition/SampleStore.h"
#include "platform/Semaphore.h"

namespace kvx::cli {

namespace {

constexpr std::uint32_t kNeedRecordWaitMs = 50;
constexpr std::uint32_t kBufferLockWaitMs = 100;

// One pass: every block from the record index up to the write index. False when the lock was not had.
bool recordPending(RecordingFile& file, SampleStore& store, BlockWriter& writer, StoreRecordResult& result,
                   std::atomic<std::uint64_t>& written) {
    SemaphoreGuard lock(store.bufferLock(), kBufferLockWaitMs);
    if (!lock.held()) return false;
    const std::uint32_t from = store.recordIndex();
    const std::uint32_t to = store.writeIndex();
    const BlockWriteResult wrote =
        writer.writeRange(file, std::span<const SampleBlock>(store.ringData(), kRingSlots), from, to);
    for (std::uint32_t i = 0; i < wrote.written; ++i) store.addRecordedTime();
    // Advances only past blocks that were written, so after a failed write the rest still count as
    // unrecorded.
    store.setRecordIndex(from + wrote.written);
    result.blocks += wrote.written;
    written.store(result.blocks, std::memory_order_relaxed);
    result.error = wrote.error;
    return true;
}

}  // namespace

StoreRecordResult recordStoreTo(RecordingFile& file, SampleStore& store, const std::atomic<bool>& stop,
                                std::atomic<std::uint64_t>& written) {
    StoreRecordResult result;
    BlockWriter writer;
    while (!stop.load(std::memory_order_acquire)) {
        // The timeout lets the loop look at the stop flag again about every 50 ms even when no
        // event comes.
        if (store.needRecordEvent().wait(kNeedRecordWaitMs) != WaitResult::Signalled) continue;
        // Without the lock the event stays set, so the pass is soon tried again.
        if (!recordPending(file, store, writer, result, written)) continue;
        store.needRecordEvent().reset();
        if (!result.ok()) return result;
    }
    // Repeats only until the lock is had once; a write error also ends it and is returned in the
    // result.
    while (!recordPending(file, store, writer, result, written)) {
    }
    return result;
}

}  // namespace kvx::cli
