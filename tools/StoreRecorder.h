#pragma once

#include <atomic>
#include <cstdint>

#include "recording/BlockWriter.h"

namespace kvx {
class RecordingFile;
class SampleStore;
}  // namespace kvx

namespace kvx::cli {

// How a recording loop ended.
struct StoreRecordResult {
    std::uint64_t blocks = 0;  // blocks appended to the file
    int error = 0;             // errno of the write that failed, 0 if none
    bool ok() const { return error == 0; }
};

// Appends the store's blocks from its record index on to `file` (which holds
// the header) until `stop` is set, then once more for the blocks still in the
// ring, and returns. Woken by the store's need-record event; each pass holds
// the buffer lock while it writes, moves the record index and adds the
// recorded time, as the program's recording thread does. A failed write ends
// it at once; the file then ends with the last whole block. `written` follows
// the count for a status line.
//
// This stands in for the program's recording thread until it is shared: the
// tool only calls this function.
StoreRecordResult recordStoreTo(RecordingFile& file, SampleStore& store, const std::atomic<bool>& stop,
                                std::atomic<std::uint64_t>& written);

}  // namespace kvx::cli
