#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Event.h"

namespace kvx {

class COBDInterface;
class TickSource;
class WorkerEvents;

// The OBD link thread's parameter block, filled by the connect sequence.
struct ObdThreadParams {
    static constexpr std::uint32_t kReadTimeoutMs = 100;
    static constexpr std::uint32_t kLockWaitMs = 200;
    static constexpr std::uint32_t kIdleSleepMs = 200;
    static constexpr std::uint32_t kWriteTimeoutMs = 1000;
    // A request whose prompt has not come this long after its write is abandoned.
    static constexpr std::uint32_t kAnswerTimeoutMs = 15000;

    Event terminate{true, false};
    Event terminated{true, false};
    Event spare{true, false};  // the third event of the block; the thread does not use it
    COBDInterface* obd = nullptr;      // its command buffer (and lock) and the device link
    WorkerEvents* events = nullptr;    // to the main window
    TickSource* clock = nullptr;       // the send ticks and the time-out
    // Cleared while analog acquisition runs: the answers then come in the data stream.
    std::atomic<bool> pollingEnabled{true};
};

// The OBD link thread: reads the OBD pipe, cuts the interpreter's output into
// lines and prompts for the main window (blocking events obdRawText, obdPrompt,
// obdLine; their texts are the thread's own buffers, valid during the call),
// writes the queued requests one at a time, each after the prompt that ended
// the one before, and posts obdTimeout for a request left without a prompt for
// 15 s. Runs until `terminate` is set, then sets `terminated`. No allocation
// per packet or per line.
void OBDLinkProc(ObdThreadParams& params);

}  // namespace kvx
