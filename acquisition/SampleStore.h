#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "acquisition/BlockIndex.h"
#include "acquisition/DecoderRanges.h"
#include "acquisition/Fill.h"
#include "acquisition/FillAnswerPositions.h"
#include "acquisition/FillFollower.h"
#include "acquisition/FillParams.h"
#include "acquisition/FillRequest.h"
#include "acquisition/FillThread.h"
#include "acquisition/LiveTriggerSearch.h"
#include "device/LoggerContract.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "types/FillPoints.h"
#include "types/SampleBlock.h"

namespace kvx {

class MemoryStatus;
class SampleStore;
class NotificationDispatcher;
class WorkerEvents;
class Prompts;

// --- The sample ring -------------------------------------------------------------
inline constexpr std::uint32_t kRingSlots = 16384;
inline constexpr std::uint32_t kRingMask = 0x3FFF;         // indices advance by adding 1 and masking
inline constexpr std::uint32_t kRingMaxHeld = kRingSlots - 1;  // the slot at the write index is never held
inline constexpr std::uint64_t kRingBytes = std::uint64_t{kRingSlots} * kSampleBlockBytes;
static_assert(kRingBytes == 118'620'160);
static_assert(kRingMask == kRingSlots - 1);
static_assert(std::tuple_size_v<decltype(BlockIndex::extremes)> == kRingSlots);

// The converter waits this long for the buffer lock, then drops its block.
inline constexpr std::uint32_t kAppendLockTimeoutMs = 2000;

inline constexpr std::string_view kNoMemoryMessage = "Nincs elég memória, nem lehet létrehozni a memória bufert.";
inline constexpr std::string_view kAppendTimeoutMessage =
    "Időtúllépés: Konvertált memória buffer hozzáférés, adat hozzáadás.";

// Parameter block of the recording thread, owned by the store. The thread
// sets `running` when it starts and clears it when it ends; the
// user-interface thread sets `stop`, and the thread clears it as its last act.
struct RecordThreadParams {
    SampleStore* store = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    // What the thread has done, for a status line: the blocks it appended to
    // the file, and the errno of the write that failed (0 while none did).
    std::atomic<std::uint64_t> written{0};
    std::atomic<int> writeError{0};
};

// All acquired data and the threads that move it. The view that shows the
// data (the graph's view state, its time track, the OBD rows) is not here: it
// describes what to draw in a FillRequest and follows totalAcquiredTime() and
// clearCount() itself.
//
// The sample ring is one allocation of 16384 SampleBlocks made at construction.
// Three indices run over it (all 0..16383, advanced by adding 1 and masking):
// the write index (the slot the next block goes to), the oldest index (the
// oldest block held; the ring is empty when it equals the write index) and the
// record index (the next block the recording thread writes to the file). At
// most 16383 blocks are held; the record index lies in the held range or at
// the write index.
//
// The store owns the locks of its data and hands them to the threads:
// - bufferLock() ("SEMAPHORE_BUFFER_ACCES") guards the ring's contents, the
//   three indices, the total acquired time and the window start. Writers take
//   it: the converter (appendBlock), the recording thread (record index,
//   addRecordedTime), the fill's windowed reload (through FillHooks) and the
//   user-interface thread's file commands. The user-interface thread may
//   change them without it only while no converter or recording thread runs
//   (clear, file load). The indices and the total are atomics as well, so that
//   the fill request and the enable rules can read them without the lock.
// - fillLock() ("SEMA_FILL_DATA") guards the fill parameters: the fill request
//   writes them, the fill thread (FillThread, given the lock) reads them.
// - needRecordEvent() ("EVENT_NEED_RECORD") is set by the converter after every
//   batch of blocks it appended: there are blocks to record.
//
// Lock order: the fill thread may take the buffer lock while it holds the fill
// lock; nothing takes the fill lock while it holds the buffer lock. No thread
// holds the buffer lock together with the packet ring's write-index lock.
class SampleStore final {
public:
    // Allocates the ring when more than kRingBytes of physical memory are free,
    // otherwise shows kNoMemoryMessage and runs on without a ring.
    // `events` receives the fill thread's fill-done events.
    SampleStore(const MemoryStatus& memory, Prompts& prompts, WorkerEvents& events);
    // Stops the recording thread and the fill thread, then frees the ring.
    ~SampleStore();
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    // How the owner (user-interface) thread waits for a worker to end: with a
    // dispatcher it keeps serving the workers' sends while it waits.
    void setOwnerDispatcher(NotificationDispatcher* dispatcher) { mOwnerDispatcher = dispatcher; }

    // The ranges the converter decodes the logger's packets with: set by
    // whoever reads or sends them (the divider read, the scale boxes, the x10
    // marks), read by the converter once per packet.
    DecoderRanges& decoderRanges() { return mDecoderRanges; }
    const DecoderRanges& decoderRanges() const { return mDecoderRanges; }

    // --- Acquired data ---------------------------------------------------------------
    bool hasRing() const { return mRing != nullptr; }
    // Converter thread: copies one finished block into the ring under the buffer
    // lock. When the ring was full the oldest block is dropped, from a recording
    // in progress too. Returns false when the block was lost (no ring, lock
    // time-out with its message).
    bool appendBlock(const SampleBlock& block);
    // Zeroes the ring; write and oldest index, total time and window start 0;
    // counts the clear (the view resets its time track) and re-arms the live
    // trigger (no last edge, a single shot armed). The record index stays.
    void clear();
    // How many times clear() ran: a view that saw another count resets its time track.
    std::uint32_t clearCount() const { return mClearCount.load(std::memory_order_acquire); }
    // clear(), then the unsaved-data flag is cleared.
    void clearForNewData();
    // Recording thread, buffer lock held: the total grows by one block.
    void addRecordedTime();
    // Blocks the full ring dropped since clear() or resetDroppedBlocks(): how
    // far the oldest block held lies after the first block of the data.
    std::uint64_t droppedBlocks() const { return mDroppedBlocks.load(std::memory_order_acquire); }
    // Buffer lock held (or no worker running): data begin afresh at the write index.
    void resetDroppedBlocks() { mDroppedBlocks.store(0, std::memory_order_release); }

    std::uint64_t totalAcquiredTime() const { return mTotalTime.load(std::memory_order_acquire); }
    // Total acquired time / (2 x N): zero means that no data is held.
    std::uint64_t samplesPerChannel() const;
    int channelCount() const { return mChannelCount.load(std::memory_order_relaxed); }
    // Only through the channel mode commands and a file load (1, 2, 4 or 8;
    // others are refused).
    bool setChannelCount(int n);

    // --- Ring access for the worker threads and file commands ------------------------
    // Readers of the indices get a consistent picture of the blocks before the
    // write index (the write index is published after its block is copied).
    Semaphore& bufferLock() { return mBufferLock; }
    std::uint32_t writeIndex() const { return mWriteIndex.load(std::memory_order_acquire); }
    std::uint32_t oldestIndex() const { return mOldestIndex.load(std::memory_order_acquire); }
    std::uint32_t recordIndex() const { return mRecordIndex.load(std::memory_order_acquire); }
    // Number of blocks held: (write - oldest) & mask.
    std::uint32_t heldBlocks() const {
        const std::uint32_t write = writeIndex();  // write first: the oldest read after it belongs to it
        return (write - oldestIndex()) & kRingMask;
    }
    // Buffer lock held (or no worker running): the start of a recording sets
    // it, the recording thread moves it.
    void setRecordIndex(std::uint32_t index) { mRecordIndex.store(index & kRingMask, std::memory_order_release); }
    // A block of the ring (slot masked); the ring must exist.
    const SampleBlock& block(std::uint32_t slot) const { return mRing[slot & kRingMask]; }
    // The ring itself, for the file commands that load into it (null without a ring).
    SampleBlock* ringData() { return mRing.get(); }
    const SampleBlock* ringData() const { return mRing.get(); }
    // The extremes and OBD answers of every slot (null without a ring).
    const BlockIndex* blockIndex() const { return mIndex.get(); }
    // The fill thread's y of the index's answers, which the store's fill requests give.
    FillAnswerPositions* fillAnswerPositions() { return &mAnswerPositions; }
    // File load and windowed reload (buffer lock held or no worker running):
    // the held range and the time they stand for. The blocks of the range were
    // written straight into the ring: the block index is rebuilt from them.
    void setHeldRange(std::uint32_t oldest, std::uint32_t write);
    void setTotalAcquiredTime(std::uint64_t us) { mTotalTime.store(us, std::memory_order_release); }
    std::uint64_t windowStart() const { return mWindowStart.load(std::memory_order_acquire); }
    void setWindowStart(std::uint64_t us) { mWindowStart.store(us, std::memory_order_release); }

    // --- Recording and shown file -------------------------------------------------------
    // True while the recording file is open: appended blocks then do not add to
    // the total (the recording thread does).
    bool isRecording() const { return mRecording.load(std::memory_order_acquire); }
    void setRecording(bool recording) { mRecording.store(recording, std::memory_order_release); }
    bool isFileShown() const { return mFileShown.load(std::memory_order_acquire); }
    void setFileShown(bool shown) { mFileShown.store(shown, std::memory_order_release); }
    bool hasUnsavedData() const { return mUnsavedData.load(std::memory_order_acquire); }
    void setUnsavedData(bool unsaved) { mUnsavedData.store(unsaved, std::memory_order_release); }
    std::string& openedFileName() { return mOpenedFileName; }
    std::string& temporaryFileName() { return mTemporaryFileName; }

    RecordThreadParams& recordThreadParams() { return mRecordParams; }
    // Starts `proc` on the recording thread (below-normal priority); a previous
    // recording thread is stopped first.
    void startRecordingThread(std::function<void(RecordThreadParams&)> proc);
    // If the recording thread runs: sets its stop flag and polls every 50 ms until
    // it has ended; then the thread object is gone. Safe to call at any time.
    void stopRecordingThread();
    // Blocks the full ring dropped before the recording thread had written them
    // (buffer lock held to change; the start of a recording resets it).
    std::uint32_t unrecordedDrops() const { return mUnrecordedDrops.load(std::memory_order_acquire); }
    void resetUnrecordedDrops() { mUnrecordedDrops.store(0, std::memory_order_release); }

    // --- Display fill -----------------------------------------------------------------
    // The traces' points and their count per channel from the last finished
    // fill. A fill writes into a second set and swaps them just before it sends
    // the fill-done notification, so drawing never reads points being written.
    const FillPointArrays& points() const { return (*mPointBuffers)[mShownFill.load(std::memory_order_acquire) >> 32]; }
    std::uint32_t shownPointCount() const {
        return static_cast<std::uint32_t>(mShownFill.load(std::memory_order_acquire));
    }
    // How far the last live fill's screen start lies before the end of the
    // newest block held now, in microseconds: what STOP needs to keep that
    // picture. Nothing when no live fill ran since the last clear.
    std::optional<std::uint64_t> liveScreenStartBeforeEnd() const;
    // The last live fill in "Normál" or "Egyszeri" showed no new edge.
    bool triggerWaiting() const { return mTriggerSearch.waiting(); }
    // Where the fill thread posts singleShotCaught() after the live fill whose
    // edge ended a single shot (the main window's events; null: nowhere).
    // Set before the first fill request.
    void setTriggerEvents(WorkerEvents* events) { mTriggerEvents.store(events, std::memory_order_release); }

    // User-interface thread: hands the fill `request` describes (at most 2000
    // plot columns) to the fill thread, which is started by the first request.
    // Returns at once; when a fill is running (it holds the fill lock past a
    // short wait) the request is dropped and false returned. The point count
    // comes with the fill-done notification.
    bool requestFill(const FillRequest& request);
    // The windowed reload the fill calls (may be null).
    void setFillWindowReloader(FillWindowReloader* reloader) { mFillHooks.reloader = reloader; }
    bool fillThreadStarted() const { return mFillThread.started(); }
    // What runs after each fill on the fill thread (null: nothing). It must
    // stay alive until it is set to another or the store is gone.
    void setFillFollower(FillFollower* follower) { mFillFollower.store(follower, std::memory_order_release); }
    // The lock of the fill parameters (see the class comment).
    Semaphore& fillLock() { return mFillLock; }

    // --- Recording wake-up ------------------------------------------------------------
    // Handed to the converter (ReaderThreadParams::needRecordEvent).
    Event& needRecordEvent() { return mNeedRecord; }

private:
    std::uint32_t fillAndPublish();  // fill thread, fill lock held

    struct FreeRing {
        void operator()(SampleBlock* ring) const;
    };
    struct FreeIndex {
        void operator()(BlockIndex* index) const;
    };

    Prompts& mPrompts;
    NotificationDispatcher* mOwnerDispatcher = nullptr;

    std::unique_ptr<SampleBlock[], FreeRing> mRing;  // kRingSlots blocks, or null when refused
    std::unique_ptr<BlockIndex, FreeIndex> mIndex;  // guarded by mBufferLock, like the ring it describes
    // "SEMAPHORE_BUFFER_ACCES": guards the ring's contents, mIndex, mWriteIndex,
    // mOldestIndex, mRecordIndex, mTotalTime and mWindowStart.
    Semaphore mBufferLock{1, 1};
    Semaphore mFillLock{1, 1};       // "SEMA_FILL_DATA": guards mFillParams
    Event mNeedRecord{true, false};  // "EVENT_NEED_RECORD": manual reset; blocks to record
    // Guarded by mBufferLock (see the class comment).
    std::atomic<std::uint32_t> mWriteIndex{0};
    std::atomic<std::uint32_t> mOldestIndex{0};
    std::atomic<std::uint32_t> mRecordIndex{0};
    std::atomic<std::uint32_t> mUnrecordedDrops{0};
    std::atomic<std::uint32_t> mClearCount{0};
    std::atomic<std::uint64_t> mDroppedBlocks{0};  // guarded by mBufferLock
    FillAnswerPositions mAnswerPositions;  // fill thread only
    FillParams mFillParams;  // guarded by mFillLock
    LiveTriggerSearch mTriggerSearch;  // the default trigger search of live fills; a clear re-arms it
    std::atomic<WorkerEvents*> mTriggerEvents{nullptr};
    FillHooks mFillHooks;
    std::atomic<FillFollower*> mFillFollower{nullptr};
    RecordThreadParams mRecordParams;
    std::atomic<int> mChannelCount{1};
    std::string mOpenedFileName;
    std::unique_ptr<std::array<FillPointArrays, 2>> mPointBuffers;  // allocated once; one shown, one filled
    std::atomic<std::uint64_t> mShownFill{0};  // shown set << 32 | its point count
    // The last live fill's start: 1 << 63 | block << 32 | sample, or 0 for none.
    std::atomic<std::uint64_t> mLiveStart{0};
    std::atomic<std::uint64_t> mTotalTime{0};    // guarded by mBufferLock
    std::atomic<std::uint64_t> mWindowStart{0};  // guarded by mBufferLock
    std::atomic<bool> mRecording{false};
    std::atomic<bool> mFileShown{false};
    std::thread mRecordThread;
    std::atomic<bool> mRecordThreadEnded{true};
    FillThread mFillThread;
    std::atomic<bool> mUnsavedData{false};
    std::string mTemporaryFileName;
    DecoderRanges mDecoderRanges;
};

}  // namespace kvx
