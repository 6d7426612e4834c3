#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "types/SampleBlock.h"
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
// into buffers allocated once, and each block is decoded field by field from
// there into its ring slot, so reading allocates nothing per block and the
// fill thread's reload allocates nothing per fill.
//
// Reading a chunk from the page cache and decoding it into the ring are two
// passes over memory; to keep up with a plain read() of the same bytes, a
// window is split into parts that the caller's thread and `helpers` helper
// threads (started once, by the constructor) read and decode side by side.
// The file's readAt is then called from several threads at once.
//
// One caller at a time: the main thread's open and the fill thread's reload
// each have their own reader.
class RecordingReader {
public:
    static constexpr std::uint32_t kChunkBlocks = 64;
    static constexpr unsigned kDefaultHelpers = 1;

    explicit RecordingReader(unsigned helpers = kDefaultHelpers);
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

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
    // A run of file blocks to decode into consecutive ring slots, and how it went.
    struct Part {
        RecordingFile* file = nullptr;
        std::uint64_t firstBlock = 0;
        std::uint32_t blocks = 0;
        SampleBlock* firstSlot = nullptr;  // "slots" is a macro where Qt is included
        int error = 0;           // errno of a failed read
        bool shortRead = false;  // the file ended before the part did
        bool ok() const { return error == 0 && !shortRead; }
    };

    class Helper {
    public:
        Helper();
        ~Helper();
        void start(const Part& part);
        Part wait();

    private:
        void run();

        std::unique_ptr<std::uint8_t[]> mBuffer;  // helper thread only
        std::mutex mMutex;                        // guards mPart, mHasPart, mDone, mQuit
        std::condition_variable mWake;
        Part mPart;
        bool mHasPart = false;
        bool mDone = false;
        bool mQuit = false;
        std::thread mThread;
    };

    // Reads the part chunk by chunk through `buffer` and decodes it; stops at the
    // first short or failed read, before decoding that chunk.
    static void readPart(Part& part, std::uint8_t* buffer);

    std::unique_ptr<std::uint8_t[]> mBuffer;  // kChunkBlocks block images, the caller's thread
    std::vector<std::unique_ptr<Helper>> mHelpers;
    int mLastError = 0;
};

}  // namespace kvx
