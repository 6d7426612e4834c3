#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Event.h"

namespace kvx {

class COBDInterface;
class ObdTransport;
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
    COBDInterface* obd = nullptr;        // its command buffer (and lock)
    ObdTransport* transport = nullptr;   // where requests go and answers come from
    WorkerEvents* events = nullptr;      // to the main window
    TickSource* clock = nullptr;         // the send ticks and the time-out
    // Cleared while analog acquisition runs: the answers then come in the data stream.
    std::atomic<bool> pollingEnabled{true};
    // Set by the thread when it ended because its transport was gone, before obdLinkEnded.
    std::atomic<bool> transportGone{false};
};

// The OBD link thread: reads its transport, cuts the interpreter's output into
// lines and prompts, marks the request on the wire as echoed when a line
// repeats it, and posts them to the main window (obdRawText, obdPrompt,
// obdLine: it never waits for the window). It writes the queued requests one
// at a time, each after the prompt that ended the one before and after the
// request's own pause (measured on the clock from that prompt), and posts
// obdTimeout for a request left without a prompt for 15 s. Runs until
// `terminate` is set or the transport is gone (then `transportGone` is set
// first), then posts obdLinkEnded, after everything else it raised, and sets
// `terminated`. No allocation per packet or per line.
void OBDLinkProc(ObdThreadParams& params);

}  // namespace kvx
