/*
 * Moves sample blocks between the store's ring and recording files. Opening a recording loads its
 * first window into the ring and keeps the file, from which reloadWindow() later brings in other
 * windows for the display fill. Recording goes the other way: startRecording() prepares the file
 * and an empty memory, the recording thread appends blocks, and stopRecording() adds the trailer
 * once that thread has ended. Both directions use the ring and its indexes, which the store's
 * buffer lock guards.
 */
#include "recording/RecordingFiles.h"

#include <algorithm>
#include <span>

#include "acquisition/SampleStore.h"
#include "platform/Semaphore.h"
#include "platform/WorkerEvents.h"
#include "recording/RecordToFileProc.h"

namespace kvx {
namespace {

// The span has kRingSlots elements whatever ringData() returns, so callers check hasRing() first.
std::span<SampleBlock> ringOf(SampleStore& store) { return {store.ringData(), kRingSlots}; }

}  // namespace

RecordingFiles::RecordingFiles(SampleStore& store, WorkerEvents& events) : mStore(store), mEvents(events) {
    mStore.setFillWindowReloader(this);
}

RecordingFiles::~RecordingFiles() {
    // The thread's callback uses this object's file and writer, so it must end before the members
    // go. Unregistering takes the lock because reloadWindow() runs with it held.
    mStore.stopRecordingThread();
    mStore.setRecording(false);
    SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
    mStore.setFillWindowReloader(nullptr);
}

OpenStatus RecordingFiles::openRecording(const std::string& path, RecordingHeader& header) {
    // The new file stays in a local until its window has loaded, so a path that fails to open or
    // fails inspection leaves the shown file and the memory as they were. The exclusive lock
    // counts within the program too: opening the path already shown gives readFailed.
    PosixRecordingFile file;
    if (file.openForReading(path) != 0) return OpenStatus::readFailed;
    RecordingInfo info;
    if (const OpenStatus status = mOpenReader.inspect(file, info); status != OpenStatus::opened) return status;
    if (!mStore.hasRing()) return OpenStatus::badRequest;

    // The fill thread may be between fills: it reads the ring and the shown file under the lock.
    SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
    mShown.close();
    mStore.clearForNewData();
    mStore.setChannelCount(static_cast<int>(info.header.channelCount));

    const RecordingWindow window = planRecordingWindow(info.blockCount, 0, kRingSlots);
    const WindowLoadResult loaded = mOpenReader.loadWindow(file, window, ringOf(mStore));
    if (loaded.status != OpenStatus::opened) {
        mStore.clearForNewData();  // a part of the window may have arrived
        return loaded.status;
    }
    mStore.setHeldRange(0, loaded.loaded);
    mStore.setWindowStart(0);
    const std::uint64_t total = info.totalTime();
    mStore.setTotalAcquiredTime(total);

    header = info.header;
    mShownMetadata = {};
    mShownTrailer = readTrailer(file, mShownMetadata);
    // Only a trailer that was read counts; otherwise the metadata are emptied again before probes
    // are applied to the header.
    if (mShownTrailer != TrailerStatus::read) mShownMetadata = {};
    applyTrailerProbes(mShownMetadata, header);
    mShown = std::move(file);
    mStore.setFileShown(true);
    mStore.openedFileName() = path;
    mEvents.titleChanged();
    return OpenStatus::opened;
}

bool RecordingFiles::closeShown() {
    SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
    const bool wasShown = mShown.isOpen();
    mShown.close();
    mShownMetadata = {};
    mShownTrailer = TrailerStatus::none;
    mStore.setFileShown(false);
    mStore.openedFileName().clear();
    // Without a shown file, blocks in the ring did not come from one, so they are kept.
    if (wasShown) mStore.clearForNewData();
    return wasShown;
}

bool RecordingFiles::reloadWindow(std::uint64_t position, FillParams& params) {
    if (!mShown.isOpen() || !mStore.hasRing()) return false;
    const FileSizeResult size = mShown.size();
    if (size.error != 0) return true;  // the file is shown; the window stays as it is
    const std::uint64_t blockCount = recordingBlockCount(size.bytes);
    const RecordingWindow atScreen = planRecordingWindow(blockCount, position, kRingSlots);
    // Subtracting the smaller of the two keeps the unsigned result from wrapping below 0: first
    // block 5000 gives 3976, first block 300 gives 0.
    const std::uint64_t first = atScreen.firstBlock - std::min(atScreen.firstBlock, kReloadLookBackBlocks);
    // One slot stays free, since equal oldest and write indexes mean an empty ring.
    const RecordingWindow window{first, static_cast<std::uint32_t>(std::min<std::uint64_t>(blockCount - first, kRingSlots - 1))};
    const WindowLoadResult loaded = mFillReader.loadWindow(mShown, window, ringOf(mStore));
    // A failed load may have overwritten part of the ring, so nothing counts as held then. The
    // store and `params` get the same range, so the fill goes on with the new window's indexes.
    const std::uint32_t held = loaded.status == OpenStatus::opened ? loaded.loaded : 0;
    mStore.setHeldRange(0, held);
    mStore.setWindowStart(window.windowStart());
    params.writeIndex = held;
    params.oldestIndex = 0;
    params.windowStart = window.windowStart();
    return true;
}

RecordingFiles::SaveStatus RecordingFiles::saveMemoryTo(const std::string& path, const RecordingHeader& header,
                                                        const RecordingMetadata& metadata) {
    PosixRecordingFile file;
    if (file.create(path) != 0) return SaveStatus::createFailed;
    if (!WriteFileHeader(file, header).ok()) return SaveStatus::writeFailed;
    std::uint32_t blocks = 0;
    if (mStore.hasRing()) {
        // Indexes and blocks are read under one hold of the lock, so they belong to the same state
        // of the ring. Without a ring the file gets its header and a trailer for 0 blocks.
        SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
        if (!lock.held()) return SaveStatus::lockTimeout;
        const BlockWriteResult r =
            WriteMemoryBlocks(file, mSaveWriter, ringOf(mStore), mStore.oldestIndex(), mStore.writeIndex());
        if (!r.ok()) return SaveStatus::writeFailed;
        blocks = r.written;
    }
    return writeTrailer(file, blocks, metadata).ok() ? SaveStatus::saved : SaveStatus::writeFailed;
}

void RecordingFiles::markDataStart() {
    mDataStart = startNow();
    mDataStartClears = mStore.clearCount();
}

std::optional<RecordingMetadata::Start> RecordingFiles::heldDataStart() const {
    if (!mDataStart || mStore.clearCount() != mDataStartClears) return std::nullopt;
    // Multiplying before dividing loses less than a second in total: at 7168 µs a block, 1000
    // dropped blocks are 7,168,000 µs and add 7 s.
    RecordingMetadata::Start start = *mDataStart;
    // The offset stays the start's: a clock change within the ring's two minutes is not worth a second look-up.
    start.unixSeconds += static_cast<std::int64_t>(mStore.droppedBlocks() * logger::kPacketDurationUs / 1'000'000);
    return start;
}

RecordingFiles::StartStatus RecordingFiles::startRecording(const std::string& path, const RecordingHeader& header) {
    // The old thread must end before its file is closed. The new file moves into mRecordingFile
    // only once its header is written, so after a failed start recording() is false.
    mStore.stopRecordingThread();
    mRecordingFile.close();
    PosixRecordingFile file;
    mStartError = file.create(path);
    if (mStartError != 0) return StartStatus::createFailed;
    mStartError = WriteFileHeader(file, header).error;
    if (mStartError != 0) return StartStatus::headerFailed;
    mRecordingFile = std::move(file);
    mRecordingMetadata = metadataOf(header);
    mRecordingMetadata.started = startNow();
    mDataStart = mRecordingMetadata.started;
    mDataStartClears = mStore.clearCount();

    {
        SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
        if (lock.held()) {
            const std::uint32_t write = mStore.writeIndex();
            // Equal bounds empty the memory without moving the write index. Resetting the drops
            // below keeps heldDataStart() at the new start until the ring drops a block again.
            mStore.setHeldRange(write, write);
            mStore.setRecordIndex(write);
            mStore.setTotalAcquiredTime(0);
            mStore.resetUnrecordedDrops();
            mStore.resetDroppedBlocks();
        }
        // From here the converter's blocks count through the recording thread.
        mStore.setRecording(true);
    }
    mStore.startRecordingThread([this](RecordThreadParams& p) {
        (void)RecordToFileProc(p, mRecordingFile, mRecordWriter, mEvents);
    });
    return StartStatus::started;
}

std::string RecordingFiles::stopRecording(std::uint32_t& unrecorded) {
    unrecorded = 0;
    if (!mRecordingFile.isOpen()) return {};
    // The thread makes a last pass over pending blocks before it ends, so the file is measured and
    // given its trailer only afterwards.
    mStore.stopRecordingThread();
    {
        SemaphoreGuard lock(mStore.bufferLock(), kBufferLockTimeoutMs);
        mStore.setRecording(false);
        unrecorded = mStore.unrecordedDrops();
    }
    // The recording thread has ended with the file after its last whole block.
    const FileSizeResult size = mRecordingFile.size();
    if (size.error == 0) (void)writeTrailer(mRecordingFile, recordingBlockCount(size.bytes), mRecordingMetadata);
    // Copied first, because close() empties the file's path.
    std::string path = mRecordingFile.path();
    mRecordingFile.close();
    mStore.temporaryFileName() = path;
    return path;
}

int replaceTrailer(const std::string& path, const RecordingMetadata& metadata) {
    PosixRecordingFile file;
    if (const int error = file.openForWriting(path); error != 0) return error;
    const FileSizeResult size = file.size();
    if (size.error != 0) return size.error;
    const std::uint64_t blocks = recordingBlockCount(size.bytes);
    // The cut removes the old trailer and puts the position where the new one goes. A file of
    // 23500 bytes has (23500 - 1612) / 7240 = 3 whole blocks and is cut to 23332 bytes.
    if (const int error = file.truncate(recordingBlockOffset(blocks)); error != 0) return error;
    return writeTrailer(file, blocks, metadata).error;
}

}  // namespace kvx
