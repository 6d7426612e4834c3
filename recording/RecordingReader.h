#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "acquisition/SampleBlock.h"
#include "recording/RecordingHeader.h"

namespace kvx {

class RecordingFile;

// Why a file was not loaded. Everything but `opened` is the open failure the
// caller reports ("Nem sikerült megnyitni a megadott fájlt .").
enum class OpenStatus {
    opened,
    shortHeader,      // fewer than 1612 bytes
    badChannelCount,  // not 1, 2, 4 or 8
    sizeMismatch,     // the file's size promises bytes that cannot be read
    readFailed,       // the file layer failed (errno in RecordingReader::lastError())
    badRequest,       // a window that does not fit the ring, or a ring that is not a power of two
};
std::string_view openStatusName(OpenStatus status);

// What the header and the size of a sound file say.
struct RecordingInfo {
    RecordingHeader header;
    std::uint64_t fileBytes = 0;
    std::uint64_t blockCount = 0;  // whole blocks; an incomplete last block is not counted
    // The whole file's length, also the part that does not fit into the ring.
    std::uint64_t totalTime() const { return blockCount * kRecordingBlockMicros; }
};

// A run of file blocks that goes into ring slots 0..blocks-1.
struct RecordingWindow {
    std::uint64_t firstBlock = 0;
    std::uint32_t blocks = 0;
    // The time position, within the file, of the window's first block.
    std::uint64_t windowStart() const { return firstBlock * kRecordingBlockMicros; }
    friend bool operator==(const RecordingWindow&, const RecordingWindow&) = default;
};

// The window that a ring of `ringSlots` slots (holding at most ringSlots - 1
// blocks) takes from a file of `blockCount` blocks at time `position`: the
// blocks from position / 7168 on. A position at or past the file's end gives
// the file's last window, so the reload always shows data of a non-empty file.
RecordingWindow planRecordingWindow(std::uint64_t blockCount, std::uint64_t position, std::uint32_t ringSlots);

// What loadWindow did.
struct WindowLoadResult {
    OpenStatus status = OpenStatus::opened;
    std::uint32_t loaded = 0;  // blocks in ring slots 0..loaded-1 when opened
};

// Reads recording files. The file is read in chunks of kChunkBlocks blocks
// into one buffer, allocated once, and each block is decoded field by field
// from there into its ring slot, so reading allocates nothing per block and
// the fill thread's reload allocates nothing per fill. Not thread-safe: one
// reader per thread (the main thread's open and the fill thread's reload each
// have their own).
class RecordingReader {
public:
    static constexpr std::uint32_t kChunkBlocks = 64;

    RecordingReader();

    // Reads and checks the header and the size: a file shorter than the header,
    // a channel count other than 1, 2, 4 or 8, or a size whose last whole block
    // cannot be read is refused. `info` is written only when the file is sound,
    // so a refused file changes nothing of the caller's.
    [[nodiscard]] OpenStatus inspect(RecordingFile& file, RecordingInfo& info);

    // Decodes the window's blocks into ring slots 0..window.blocks-1. The ring's
    // size is a power of two and the window holds fewer blocks than it. A window
    // that the file's current size does not cover is refused before anything
    // is written (the window's last chunk is read first). Should the file layer
    // fail after that (an I/O error, a file cut meanwhile), readFailed comes
    // back and the window's slots hold a mix of old and new blocks: the caller
    // clears them.
    [[nodiscard]] WindowLoadResult loadWindow(RecordingFile& file, const RecordingWindow& window,
                                              std::span<SampleBlock> ring);

    // errno of the last readFailed (0 if none).
    int lastError() const { return mLastError; }

private:
    // Reads `count` blocks from file block `first` into the buffer and decodes
    // them into ring[slot...]. Returns false on a short or failed read, before
    // decoding anything.
    bool readChunk(RecordingFile& file, std::uint64_t first, std::uint32_t count, SampleBlock* slot, bool& shortRead);

    std::unique_ptr<std::uint8_t[]> mBuffer;  // kChunkBlocks block images
    int mLastError = 0;
};

}  // namespace kvx
