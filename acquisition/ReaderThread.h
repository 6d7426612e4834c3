#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>

#include "acquisition/PacketRing.h"
#include "platform/Event.h"

namespace kvx {

class ConvertTarget;
class DeviceLink;
class Prompts;

inline constexpr std::string_view kReaderWriteIndexTimeoutMessage = "Time Out Read Thread (SEMAPHORE_WINDEX)";

// The parameter block of the reader thread, kept by the AcquisitionSequence
// and handed to the thread by address. The block owns the reader's three events (the
// owner and the reader both use them); the pointers are the owner's, the
// thread never owns them. startReaderThread() resets the events, so every
// reader starts with none of them set.
struct ReaderThreadParams {
    Event stopEvent{true, false};            // manual reset; set by the disconnect sequence
    Event terminatedEvent{true, false};      // manual reset; set by the reader as its last act
    DeviceLink* deviceLink = nullptr;
    ConvertTarget* convertTarget = nullptr;  // the converter's sample store and repaint requests
    // "EVENT_NEED_RECORD", handed on to the converter (see ConvertParams); may be null.
    Event* needRecordEvent = nullptr;
    // True while the reader shall read packets; written by the user-interface thread.
    std::atomic<bool> running{false};
    // Auto reset. The idle reader waits on it instead of suspending itself, so a
    // START that comes between its test of `running` and its going to sleep is
    // not missed: START and the disconnect sequence set it.
    Event resumeEvent{false, false};
    // True while the reader waits for a resume, that is holds no packet in hand.
    // Written by the reader, read by the user-interface thread after a STOP.
    std::atomic<bool> idle{true};
    Prompts* prompts = nullptr;              // message boxes of both threads; may be null in tests
    // How long both threads wait for the ring's write-index lock; shorter in tests.
    std::uint32_t writeIndexLockTimeoutMs = kWriteIndexLockTimeoutMs;
};

// The reader thread. Starts the converter thread (ConvertProc) and then, until
// its stop event is set, reads 4096-byte DATA packets into the packet ring while
// `running` is true and waits for a resume while it is false.
//
// The DATA pipe is a byte stream: a read that times out part-way through a
// packet has taken the start of it, and the rest of that packet comes with the
// next read. So the reader keeps the bytes of a short read in the slot and asks
// the next reads for just what the packet still lacks; only a whole packet is
// published, and every packet starts where the logger's packet starts. A
// packet that cannot be completed because the stream ends (STOP: the logger
// discards what it still holds; a lost link; the reader's end) is dropped
// whole and counted (PacketRing::incompletePackets()), and the next stream
// starts on a packet boundary. On leaving the reader stops the converter,
// waits for it to end, and sets the terminated event. Returns 0.
int ReaderThreadProc(ReaderThreadParams& params);

// --- Control from the user-interface thread -----------------------------------

// Resets the stop, terminated and resume events, clears the running flag and
// starts ReaderThreadProc at time-critical priority. The reader starts idle.
std::thread startReaderThread(ReaderThreadParams& params);
// START: the reader reads packets from its next pass on.
void resumeReader(ReaderThreadParams& params);
// STOP: the reader goes idle at the top of its next pass.
void pauseReader(ReaderThreadParams& params);
// After pauseReader(): true once the reader has gone idle and the converter has
// taken every packet of the ring, so nothing of the stopped stream is still on
// its way into the sample store.
bool readerSettled(const ReaderThreadParams& params);

// Disconnect: sets the stop event, then resumes an idle reader so that it sees
// it. The caller then waits for the terminated event (serving sends meanwhile)
// and joins the thread.
void signalReaderStop(ReaderThreadParams& params);

}  // namespace kvx
