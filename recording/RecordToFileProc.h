#pragma once

#include <cstdint>

namespace kvx {

class BlockWriter;
class RecordingFile;
class WorkerEvents;
struct RecordThreadParams;

// How long a pass waits for "there are blocks to record", and for the buffer lock.
inline constexpr std::uint32_t kRecordWakeWaitMs = 50;
inline constexpr std::uint32_t kRecordLockWaitMs = 100;

// The recording thread: appends the blocks from the store's record index up to
// its write index to `file`, in batches through `writer`, whenever the
// converter says there are blocks to record. Each written block adds one
// block's time to the total. The first failed write raises one
// recordWriteFailed with its cause (13 for a full disk); then nothing more is
// written and the thread only waits to be stopped. When `stop` is seen, the
// blocks that arrived since the last pass are written too, so a stopped
// recording holds every block the converter delivered before it. Counts the
// blocks written in `params.written` and keeps the errno of a failed write in
// `params.writeError` (both reset on entry). Sets `running` on entry, clears
// it and then `stop` on exit; returns 0.
int RecordToFileProc(RecordThreadParams& params, RecordingFile& file, BlockWriter& writer, WorkerEvents& events);

}  // namespace kvx
