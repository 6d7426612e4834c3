#include "acquisition/SampleStore.h"

#include <sys/mman.h>

#include <chrono>
#include <cstring>
#include <new>
#include <type_traits>

#include "acquisition/Fill.h"
#include "acquisition/LiveTriggerSearch.h"
#include "acquisition/OBDChannel.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Prompts.h"
#include "platform/Threads.h"
#include "platform/WorkerEvents.h"
#include "platform/ZeroPages.h"

namespace kvx {
namespace {

constexpr std::uint32_t kRecordStopPollMs = 50;

// One anonymous mapping: the kernel hands it out zeroed, and huge pages (where
// the system allows them) keep the fill's walk over it cheap.
SampleBlock* mapRing() {
    void* memory = mmap(nullptr, kRingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    (void)madvise(memory, kRingBytes, MADV_HUGEPAGE);
    return static_cast<SampleBlock*>(memory);
}

// The index gets a mapping of its own for the same reason: a fill jumps
// through its 12 MB of part and cut extremes a few kilobytes at a time.
BlockIndex* mapIndex() {
    void* memory = mmap(nullptr, sizeof(BlockIndex), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    (void)madvise(memory, sizeof(BlockIndex), MADV_HUGEPAGE);
    // Default-initialised: the kernel's pages are zero already, and the
    // extremes are only touched once a slot is written.
    return new (memory) BlockIndex;
}

}  // namespace

void SampleStore::FreeRing::operator()(SampleBlock* ring) const {
    if (ring) munmap(ring, kRingBytes);
}

void SampleStore::FreeIndex::operator()(BlockIndex* index) const {
    static_assert(std::is_trivially_destructible_v<BlockIndex>);
    if (index) munmap(index, sizeof(BlockIndex));
}

SampleStore::SampleStore(const MemoryStatus& memory, Prompts& prompts, WorkerEvents& events)
    : mPrompts(prompts),
      mPointBuffers(std::make_unique<std::array<FillPointArrays, 2>>()),
      mFillThread(events, mFillLock, [this] { return fillAndPublish(); }) {
    // The size is fixed; it is never derived from the amount of free memory.
    if (memory.availablePhysicalBytes() > kRingBytes) mRing.reset(mapRing());
    if (mRing) mIndex.reset(mapIndex());
    if (!mIndex) mRing.reset();  // the fill needs both
    if (!mRing) mPrompts.message(kNoMemoryMessage, MessageIcon::None, MessageButtons::Ok);

    mFillHooks.bufferLock = &mBufferLock;
    mFillHooks.trigger = &mTriggerSearch;
    mFillParams.ring = mRing.get();
    mFillParams.index = mIndex.get();
    mFillParams.answerPositions = &mAnswerPositions;
    mFillParams.points = &(*mPointBuffers)[1];
    mFillParams.channelCount = 1;
    mFillParams.position = kLivePosition;
    mRecordParams.store = this;
}

SampleStore::~SampleStore() {
    stopRecordingThread();
    mFillThread.stop(mOwnerDispatcher);
    // The ring is unmapped by its owner; zeroing it first would change nothing.
}

bool SampleStore::appendBlock(const SampleBlock& block) {
    if (!mRing) return false;
    SemaphoreGuard lock(mBufferLock, kAppendLockTimeoutMs);
    if (!lock.held()) {
        mPrompts.message(kAppendTimeoutMessage, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    const std::uint32_t slot = mWriteIndex.load(std::memory_order_relaxed);
    std::memcpy(&mRing[slot], &block, kSampleBlockBytes);
    mIndex->set(slot, block);
    const std::uint32_t write = (slot + 1) & kRingMask;
    const std::uint32_t oldest = mOldestIndex.load(std::memory_order_relaxed);
    if (write == oldest) {
        // The ring was full: the oldest block goes, from a recording in progress too.
        const std::uint32_t next = (oldest + 1) & kRingMask;
        if (mRecordIndex.load(std::memory_order_relaxed) == oldest) {
            mRecordIndex.store(next, std::memory_order_release);
            // The recording lacks this block; the end of the recording says so.
            if (isRecording()) mUnrecordedDrops.fetch_add(1, std::memory_order_acq_rel);
        }
        mDroppedBlocks.fetch_add(1, std::memory_order_acq_rel);
        // Oldest before write: a reader that sees the new write index sees the new oldest too.
        mOldestIndex.store(next, std::memory_order_release);
        mWriteIndex.store(write, std::memory_order_release);
        return true;
    }
    mWriteIndex.store(write, std::memory_order_release);
    if (!isRecording()) {
        const std::uint64_t total =
            mTotalTime.load(std::memory_order_relaxed) + logger::kPacketDurationUs;
        mTotalTime.store(total, std::memory_order_release);
    }
    return true;
}

void SampleStore::clear() {
    // Both go back to the system: what a short run or a short file writes
    // again is all that is resident afterwards.
    if (mRing) zeroPages(mRing.get(), kRingBytes);
    if (mIndex) mIndex->clear();
    mOldestIndex.store(0, std::memory_order_release);
    mWriteIndex.store(0, std::memory_order_release);
    mTotalTime.store(0, std::memory_order_release);
    mWindowStart.store(0, std::memory_order_release);
    mLiveStart.store(0, std::memory_order_release);
    mDroppedBlocks.store(0, std::memory_order_release);
    mTriggerSearch.rearm();
    mClearCount.fetch_add(1, std::memory_order_acq_rel);
}

void SampleStore::clearForNewData() {
    clear();
    setUnsavedData(false);
}

void SampleStore::addRecordedTime() {
    const std::uint64_t total = mTotalTime.load(std::memory_order_relaxed) + logger::kPacketDurationUs;
    mTotalTime.store(total, std::memory_order_release);
}

std::uint64_t SampleStore::samplesPerChannel() const {
    return totalAcquiredTime() / (2 * static_cast<std::uint64_t>(channelCount()));
}

bool SampleStore::setChannelCount(int n) {
    if (!logger::isValidChannelCount(n)) return false;
    mChannelCount.store(n, std::memory_order_relaxed);
    return true;
}

void SampleStore::setHeldRange(std::uint32_t oldest, std::uint32_t write) {
    if (mIndex)
        for (std::uint32_t slot = oldest & kRingMask; slot != (write & kRingMask); slot = (slot + 1) & kRingMask)
            mIndex->set(slot, mRing[slot]);
    mOldestIndex.store(oldest & kRingMask, std::memory_order_release);
    mWriteIndex.store(write & kRingMask, std::memory_order_release);
}

void SampleStore::startRecordingThread(std::function<void(RecordThreadParams&)> proc) {
    stopRecordingThread();
    mRecordParams.stop.store(false);
    mRecordThreadEnded.store(false);
    mRecordThread = startThread("kvx-record", ThreadPriority::BelowNormal, [this, proc = std::move(proc)] {
        proc(mRecordParams);
        mRecordThreadEnded.store(true);
    });
}

void SampleStore::stopRecordingThread() {
    if (!mRecordThread.joinable()) return;
    if (!mRecordThreadEnded.load()) {
        mRecordParams.stop.store(true);
        const auto ended = [this] { return mRecordThreadEnded.load(); };
        if (mOwnerDispatcher) {
            mOwnerDispatcher->waitServing(ended);
        } else {
            while (!ended()) std::this_thread::sleep_for(std::chrono::milliseconds(kRecordStopPollMs));
        }
    }
    mRecordThread.join();
}

std::uint32_t SampleStore::fillAndPublish() {
    const std::uint32_t count = runFill(mFillParams, mFillHooks);
    if (FillFollower* follower = mFillFollower.load(std::memory_order_acquire)) follower->followFill(mFillParams);
    // Hand the new points and OBD rows over to drawing; the fill-done
    // notification follows at once.
    const std::uint64_t set = mFillParams.points == &(*mPointBuffers)[0] ? 0 : 1;
    mShownFill.store(set << 32 | count, std::memory_order_release);
    if (mFillParams.position == kLivePosition && count > 0)
        mLiveStart.store(std::uint64_t{1} << 63 | std::uint64_t{mFillParams.screenStart.block} << 32 | mFillParams.screenStart.sample,
                         std::memory_order_release);
    if (OBDChannel* rows = mFillParams.obdChannels)
        for (std::size_t k = 0; k < kObdRows; ++k) rows[k].publish();
    // After the start is published: the stop that follows keeps this picture.
    if (mTriggerSearch.takeSingleShotCaught())
        if (WorkerEvents* events = mTriggerEvents.load(std::memory_order_acquire)) events->singleShotCaught();
    return count;
}

std::optional<std::uint64_t> SampleStore::liveScreenStartBeforeEnd() const {
    const std::uint64_t start = mLiveStart.load(std::memory_order_acquire);
    if (start == 0) return std::nullopt;
    const auto block = static_cast<std::uint32_t>(start >> 32) & kRingMask;
    const auto sample = static_cast<std::uint32_t>(start);
    const std::uint32_t blocks = (writeIndex() - block) & kRingMask;
    const std::uint64_t within = std::uint64_t{sample} * 2 * static_cast<std::uint64_t>(channelCount());
    const std::uint64_t before = std::uint64_t{blocks} * logger::kPacketDurationUs;
    return before > within ? before - within : 0;
}

bool SampleStore::requestFill(const FillRequest& request) {
    {
        SemaphoreGuard lock(mFillLock, kFillRequestLockTimeoutMs);
        if (!lock.held()) return false;  // a fill is running; the requester asks again
        FillParams& p = mFillParams;
        p.obdChannels = request.obdRows;
        p.obdRanges = request.obdRanges;
        p.ring = mRing.get();
        p.index = mIndex.get();
        p.answerPositions = &mAnswerPositions;
        p.writeIndex = writeIndex();  // write first: the oldest read after it belongs to it
        p.oldestIndex = oldestIndex();
        p.windowStart = windowStart();
        p.points = &(*mPointBuffers)[1 - (mShownFill.load(std::memory_order_relaxed) >> 32)];
        p.channelCount = static_cast<std::uint32_t>(channelCount());
        p.usPerDivision = request.usPerDivision;
        p.position = request.position;
        p.columns = static_cast<std::uint16_t>(request.columns < kFillMaxColumns ? request.columns : kFillMaxColumns);
        p.scale = request.scale;
        p.trigger = request.trigger;
        p.triggerTimeUs = request.triggerTimeUs;
        p.math = request.math;
    }
    if (!mFillThread.started())
        mFillThread.start();
    else
        mFillThread.wake();
    return true;
}

}  // namespace kvx
