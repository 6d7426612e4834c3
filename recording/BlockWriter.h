#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "types/SampleBlock.h"
#include "recording/RecordingHeader.h"

namespace kvx {

class RecordingFile;

// What a block write did: the blocks now complete in the file (in ring order
// from the first slot asked for) and, when it stopped early, the errno value.
struct BlockWriteResult {
    std::uint32_t written = 0;
    int error = 0;
    bool ok() const { return error == 0; }
    int cause() const { return writeCauseOf(error); }
};

// Appends runs of ring slots to a recording file. The blocks go through one
// buffer, allocated once, that holds the little-endian images of up to
// kBatchBlocks blocks, so a run costs one write per kBatchBlocks blocks and
// nothing is allocated per block.
//
// A failed write (a full disk) keeps the file a valid recording: the blocks
// written before the failing one stay, and the bytes of a block written only
// in part are cut off again. Not thread-safe: one writer per thread.
class BlockWriter {
public:
    static constexpr std::uint32_t kBatchBlocks = 64;

    BlockWriter();

    // Appends ring[from], ring[from + 1], ... (slots masked with ring.size() - 1)
    // up to but not including ring[to]; from == to writes nothing. The ring's
    // size is a power of two (the sample ring's 16384). The ring is only read.
    [[nodiscard]] BlockWriteResult writeRange(RecordingFile& file, std::span<const SampleBlock> ring,
                                              std::uint32_t from, std::uint32_t to);

private:
    std::unique_ptr<std::uint8_t[]> mBuffer;  // kBatchBlocks block images
};

// The block loop of saving memory: every held block, oldest first, from the
// oldest index up to the write index (the indices do not change). The caller
// holds the buffer lock around it.
[[nodiscard]] BlockWriteResult WriteMemoryBlocks(RecordingFile& file, BlockWriter& writer,
                                                 std::span<const SampleBlock> ring, std::uint32_t oldestIndex,
                                                 std::uint32_t writeIndex);

}  // namespace kvx
