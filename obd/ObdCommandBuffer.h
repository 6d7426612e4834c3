#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/LoggerContract.h"
#include "obd/ObdEchoMarker.h"
#include "platform/Semaphore.h"

namespace kvx {

// One request waiting in the OBD command buffer.
struct OBDCmdSlot {
    std::array<std::uint8_t, logger::kObdPacketMax> packet{};  // "R", n, n text bytes
    std::uint32_t length = 0;    // n + 2
    std::uint32_t pauseMs = 0;   // how long the link waits, once the interpreter is ready, before the write
    std::uint32_t pauseTick = 0; // tick at which that wait began
    std::uint32_t sendTick = 0;  // tick of the write to the pipe, 0 until then
    std::uint8_t pausing = 0;    // 1 while the wait before the write runs
    std::uint8_t sent = 0;       // 1 once written to the pipe
    std::uint8_t echoSeen = 0;   // 1 once the interpreter repeated it

    // The request text, CR LF included.
    std::string_view text() const {
        return {reinterpret_cast<const char*>(packet.data()) + logger::kObdHeaderBytes,
                length > logger::kObdHeaderBytes ? length - logger::kObdHeaderBytes : 0};
    }
};

// Why a request went into the buffer or did not.
enum class EnqueueResult {
    Queued,
    TooLong,       // the text with its CR LF does not fit one packet (62 bytes)
    Full,          // every slot holds a request not yet answered
    LockTimedOut,  // the link thread kept the buffer for 10 s
};

// The requests for the interpreter, in order, until the OBD link thread has
// sent them and seen them answered: 64 slots, a write index and a read index
// (the buffer is empty when they are equal, so at most 63 requests wait).
//
// The user-interface thread enqueues and marks echoes; the link thread takes
// the lock and works on the slot at the read index with head(), advanceRead()
// and discardAll(), which need the lock held. No allocation.
class ObdCommandBuffer final : public ObdEchoMarker {
public:
    static constexpr std::size_t kSlots = 64;
    static constexpr std::uint8_t kIndexMask = 0x3F;
    static constexpr std::uint32_t kEnqueueWaitMs = 10000;
    static constexpr std::uint32_t kEchoWaitMs = 10000;

    ObdCommandBuffer() = default;
    ObdCommandBuffer(const ObdCommandBuffer&) = delete;
    ObdCommandBuffer& operator=(const ObdCommandBuffer&) = delete;

    // Appends one request (its text with CR LF) at the write index; the link
    // writes it `pauseMs` after the interpreter is ready for it.
    EnqueueResult enqueue(std::string_view text, std::uint32_t pauseMs = 0);
    // How many requests enqueue() has taken since the buffer was made: the
    // enqueuing thread's own count, read there without the lock (a run without
    // a window waits until that many prompts have come).
    std::uint32_t queuedTotal() const { return mQueuedTotal; }
    // Echo recognition: marks the request at the read index when `line` is its echo.
    bool markEcho(std::string_view line) override;

    // The buffer's lock ("OBD_CMD_BUFF_ACCES").
    Semaphore& lock() { return mLock; }

    // --- With lock() held ----------------------------------------------------
    bool empty() const { return mRead == mWrite; }
    std::size_t queued() const { return static_cast<std::uint8_t>(mWrite - mRead) & kIndexMask; }
    OBDCmdSlot& head() { return mSlots[mRead]; }
    // The request at the read index is done with.
    void advanceRead() { mRead = static_cast<std::uint8_t>((mRead + 1) & kIndexMask); }
    // Every queued request is dropped.
    void discardAll() { mRead = mWrite; }

private:
    Semaphore mLock{1, 1};  // "OBD_CMD_BUFF_ACCES": guards mSlots, mWrite and mRead
    std::array<OBDCmdSlot, kSlots> mSlots{};
    std::uint8_t mWrite = 0;
    std::uint8_t mRead = 0;
    std::uint32_t mQueuedTotal = 0;  // the enqueuing thread's
};

}  // namespace kvx
