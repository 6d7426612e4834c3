/*
 * Checks recording files and loads windows of their blocks into the sample ring. A caller inspects
 * a file, plans a window from the block count and a time position, and then loads it. Loading
 * reads the last chunk first and splits the rest between the calling thread and helper threads
 * that live as long as the reader. Each helper has its own buffer, and the parts cover separate
 * ring slots, so only the handover of a part needs a mutex.
 */
#include "recording/RecordingReader.h"

#include <algorithm>
#include <array>

#include "platform/LittleEndian.h"
#include "recording/RecordingFile.h"
#include "recording/SampleBlockImage.h"

namespace kvx {
namespace {
// A power of two has a single bit set, so n & (n - 1) clears it to 0: 16384 passes, while 12 & 11
// leaves 8 and fails.
bool isRingSize(std::size_t n) { return n >= 2 && (n & (n - 1)) == 0 && n <= (std::size_t{1} << 31); }
}  // namespace

std::string_view openStatusName(OpenStatus status) {
    switch (status) {
        case OpenStatus::opened: return "opened";
        case OpenStatus::shortHeader: return "shorter than the header";
        case OpenStatus::badChannelCount: return "channel count not 1, 2, 4 or 8";
        case OpenStatus::sizeMismatch: return "size and readable bytes disagree";
        case OpenStatus::readFailed: return "read failed";
        case OpenStatus::badRequest: return "window does not fit the ring";
    }
    return "unknown";
}

RecordingWindow planRecordingWindow(std::uint64_t blockCount, std::uint64_t position, std::uint32_t ringSlots) {
    // One slot stays free, since a completely full ring would have equal oldest and write indices,
    // which mean empty.
    const std::uint64_t held = ringSlots == 0 ? 0 : ringSlots - 1;
    std::uint64_t first = position / kRecordingBlockMicros;
    // At or past the end, the window moves back to the last full one. With 20000 blocks and 16384
    // slots, it starts at 20000 - 16383 = 3617. Position 71680 lies inside and gives block 10. A
    // file without blocks gives first 0 and count 0.
    if (first >= blockCount) first = blockCount > held ? blockCount - held : 0;
    return {first, static_cast<std::uint32_t>(std::min(blockCount - first, held))};
}

// This buffer serves the calling thread. With no helpers, that thread reads everything itself.
RecordingReader::RecordingReader(unsigned helpers)
    : mBuffer(new std::uint8_t[std::size_t{kChunkBlocks} * kSampleBlockBytes]) {
    for (unsigned k = 0; k < helpers; ++k) mHelpers.push_back(std::make_unique<Helper>());
}

RecordingReader::~RecordingReader() = default;

// The thread enters run() during construction, so the mutex, the condition variable, the flags and
// the buffer must be constructed before it.
RecordingReader::Helper::Helper()
    : mBuffer(new std::uint8_t[std::size_t{kChunkBlocks} * kSampleBlockBytes]), mThread([this] { run(); }) {}

// The flag is set under the mutex so that the thread cannot miss it between its test and its
// sleep. A part being read is finished before join() returns.
RecordingReader::Helper::~Helper() {
    {
        std::lock_guard lock(mMutex);
        mQuit = true;
    }
    mWake.notify_all();
    mThread.join();
}

// Takes one part at a time: the result of an earlier part must be collected with wait() first, or
// it is overwritten.
void RecordingReader::Helper::start(const Part& part) {
    {
        std::lock_guard lock(mMutex);
        mPart = part;
        mHasPart = true;
        mDone = false;
    }
    mWake.notify_all();
}

// Needs a start() before it, otherwise nothing sets mDone and the call blocks. Resetting the flag
// readies the helper for its next part; the returned copy carries the error state.
RecordingReader::Part RecordingReader::Helper::wait() {
    std::unique_lock lock(mMutex);
    mWake.wait(lock, [this] { return mDone; });
    mDone = false;
    return mPart;
}

void RecordingReader::Helper::run() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mHasPart || mQuit; });
        if (mQuit) return;
        Part part = mPart;
        mHasPart = false;
        // The read works on a local copy without the mutex. The part, now with its outcome, is
        // stored back under the mutex before mDone announces it.
        lock.unlock();
        readPart(part, mBuffer.get());
        lock.lock();
        mPart = part;
        mDone = true;
        mWake.notify_all();
    }
}

// The checks run from cheap to costly, and `info` is filled only when they have all passed, so a
// refused file leaves it unchanged.
OpenStatus RecordingReader::inspect(RecordingFile& file, RecordingInfo& info) {
    mLastError = 0;
    const FileSizeResult size = file.size();
    if (size.error != 0) {
        mLastError = size.error;
        return OpenStatus::readFailed;
    }
    if (size.bytes < kRecordingHeaderBytes) return OpenStatus::shortHeader;

    std::array<std::uint8_t, kRecordingHeaderBytes> image{};
    const FileIoResult got = file.readAt(0, image);
    if (got.error != 0) {
        mLastError = got.error;
        return OpenStatus::readFailed;
    }
    if (got.bytes != image.size()) return OpenStatus::sizeMismatch;
    // Only the channel count decides before anything is decoded; the records
    // are made safe by their own readers.
    const std::uint32_t channelCount = le::getU32(image.data() + kRecordingChannelCountOffset);
    if (!isRecordingChannelCount(channelCount)) return OpenStatus::badChannelCount;

    const std::uint64_t blocks = recordingBlockCount(size.bytes);
    if (blocks > 0) {
        std::uint8_t last = 0;
        // The offset after the last whole block, minus one, is that block's final byte: 1612 + 2 *
        // 7240 - 1 = 16091 for two blocks. Reading it shows that the data really reaches as far as
        // the size says.
        const FileIoResult probe = file.readAt(recordingBlockOffset(blocks) - 1, std::span<std::uint8_t>(&last, 1));
        if (probe.error != 0) {
            mLastError = probe.error;
            return OpenStatus::readFailed;
        }
        if (probe.bytes != 1) return OpenStatus::sizeMismatch;
    }

    decodeRecordingHeader(image, info.header);
    info.fileBytes = size.bytes;
    info.blockCount = blocks;
    return OpenStatus::opened;
}

// Reads and decodes a part chunk by chunk and stops at the first failure, which it records in the
// part. Blocks from earlier chunks are in the ring by then. The buffer comes from the caller, so
// several threads can run this at once.
void RecordingReader::readPart(Part& part, std::uint8_t* buffer) {
    for (std::uint32_t start = 0; start < part.blocks; start += kChunkBlocks) {
        const std::uint32_t count = std::min(kChunkBlocks, part.blocks - start);
        const std::size_t bytes = std::size_t{count} * kSampleBlockBytes;
        const FileIoResult got =
            part.file->readAt(recordingBlockOffset(part.firstBlock + start), std::span<std::uint8_t>(buffer, bytes));
        if (got.error != 0 || got.bytes != bytes) {
            part.error = got.error;
            part.shortRead = got.error == 0;
            return;
        }
        for (std::uint32_t k = 0; k < count; ++k)
            decodeSampleBlock(
                std::span<const std::uint8_t, kSampleBlockBytes>(buffer + k * kSampleBlockBytes, kSampleBlockBytes),
                part.firstSlot[start + k]);
    }
}

WindowLoadResult RecordingReader::loadWindow(RecordingFile& file, const RecordingWindow& window,
                                             std::span<SampleBlock> ring) {
    mLastError = 0;
    if (!isRingSize(ring.size()) || window.blocks >= ring.size()) return {OpenStatus::badRequest, 0};
    if (window.blocks == 0) return {OpenStatus::opened, 0};

    const FileSizeResult size = file.size();
    if (size.error != 0) {
        mLastError = size.error;
        return {OpenStatus::readFailed, 0};
    }
    // The size is asked again here because the window was planned earlier, and the file may be
    // shorter by now.
    if (window.firstBlock + window.blocks > recordingBlockCount(size.bytes)) return {OpenStatus::sizeMismatch, 0};

    // The last chunk first: if the file cannot deliver it, nothing is written.
    const std::uint32_t lastStart = (window.blocks - 1) / kChunkBlocks * kChunkBlocks;
    Part last{&file, window.firstBlock + lastStart, window.blocks - lastStart, ring.data() + lastStart};
    readPart(last, mBuffer.get());
    if (!last.ok()) {
        mLastError = last.error;
        return {last.shortRead ? OpenStatus::sizeMismatch : OpenStatus::readFailed, 0};
    }

    // The rest in whole chunks, shared between this thread and the helpers.
    const std::uint32_t chunks = lastStart / kChunkBlocks;
    const std::uint32_t parts = std::min<std::uint32_t>(chunks, static_cast<std::uint32_t>(mHelpers.size()) + 1);
    std::uint32_t started = 0;
    std::uint32_t next = 0;  // first chunk not yet handed out
    Part own{};
    for (std::uint32_t k = 0; k < parts; ++k) {
        // Dividing what is left by the parts still to come spreads the remainder. Ten chunks in
        // four parts become 2, 2, 3 and 3. When the window is a single chunk, there are no parts
        // and the loop does not run.
        const std::uint32_t take = (chunks - next) / (parts - k);
        const Part part{&file, window.firstBlock + std::uint64_t{next} * kChunkBlocks, take * kChunkBlocks,
                        ring.data() + std::size_t{next} * kChunkBlocks};
        next += take;
        // The final share stays with this thread, after the helpers have been started, so all
        // shares are read at the same time. They can use one file because readAt() takes explicit
        // offsets.
        if (k + 1 == parts) {
            own = part;
        } else {
            mHelpers[k]->start(part);
            ++started;
        }
    }
    readPart(own, mBuffer.get());
    bool ok = own.ok();
    mLastError = own.error;
    // Every started helper is waited for, even after a failure: it still writes to the ring and
    // uses the file, and its result must be collected before the next start(). The first error
    // code found is kept.
    for (std::uint32_t k = 0; k < started; ++k) {
        const Part done = mHelpers[k]->wait();
        if (!done.ok()) {
            ok = false;
            if (mLastError == 0) mLastError = done.error;
        }
    }
    // Some blocks may already have been decoded into the ring, so the caller must treat its
    // contents as invalid.
    if (!ok) return {OpenStatus::readFailed, 0};
    return {OpenStatus::opened, window.blocks};
}

}  // namespace kvx
