/*
 * Brings events raised on worker threads to one receiver on the owner's thread: dispatchWithin()
 * waits for a post and dispatches, and Forward passes the event on or drops it when no receiver is
 * set.
 */
#include "obd/ObdEventQueue.h"

namespace kvx {

ObdEventQueue::ObdEventQueue() = default;

bool ObdEventQueue::dispatchWithin(std::uint32_t timeoutMs) {
    // One signal may stand for several posts, so everything pending is dispatched after it.
    if (mQueued.wait(timeoutMs) != WaitResult::Signalled) return false;
    mDispatcher.dispatchPending();
    return true;
}

void ObdEventQueue::Forward::connectionLost(LinkPipe pipe) {
    if (receiver) receiver->connectionLost(pipe);
}

void ObdEventQueue::Forward::obdRawText(std::string_view text) {
    if (receiver) receiver->obdRawText(text);
}

void ObdEventQueue::Forward::obdPrompt() {
    if (receiver) receiver->obdPrompt();
}

void ObdEventQueue::Forward::obdLine(std::string_view line, bool echo) {
    if (receiver) receiver->obdLine(line, echo);
}

void ObdEventQueue::Forward::obdTimeout() {
    if (receiver) receiver->obdTimeout();
}

void ObdEventQueue::Forward::obdLinkEnded() {
    if (receiver) receiver->obdLinkEnded();
}

void ObdEventQueue::Forward::obdDataBlock(ObdDataBlock pairs) {
    if (receiver) receiver->obdDataBlock(pairs);
}

}  // namespace kvx
