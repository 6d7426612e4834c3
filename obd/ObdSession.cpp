/*
 * Routes the OBD link thread's events to the parser, the command buffer, the trouble-code list and
 * the panel. A received line goes to the parser, and what changes comes back through the two
 * listener interfaces registered in the constructor, then on to the panel if one is set. Live
 * polling has no timer of its own: a request is queued, and the prompt that ends it queues the
 * next. A time-out or the link's end stops that chain and clears the busy state.
 */
#include "obd/ObdSession.h"

#include <array>

#include "obd/ObdPanelListener.h"
#include "obd/ObdStatusTexts.h"
#include "platform/Prompts.h"
#include "platform/WorkerEvents.h"

namespace kvx {

// mModel, mCodeForwarder and mPipe are declared ahead of the members that receive them here, so
// they are already constructed at that point. Reordering the fields in the class would break this.
ObdSession::ObdSession(DeviceLink& link, Prompts& prompts, WorkerEvents& events, TickSource& clock)
    : mPrompts(prompts),
      mEvents(events),
      mController(link, mModel),
      mParser(mModel, mCodeForwarder, prompts),
      mPipe(link),
      mThread(mController, mPipe, events, clock) {
    mModel.setListener(this);
    mParser.diagnosis().setListener(this);
}

void ObdSession::useTransport(ObdTransport* transport) {
    mThread.useTransport(transport != nullptr ? *transport : mPipe);
}

void ObdSession::diagnosisChanged() {
    const FreezeFrame& frame = diagnosis().freezeFrame;
    // Other parts of the diagnosis can change too, so an equal frame is not handed to the list
    // again.
    if (!(mCodes.freezeFrame() == frame)) mCodes.setFreezeFrame(frame);
    if (mPanel) mPanel->diagnosisChanged();
}

void ObdSession::freezeFramePids(std::uint8_t base, std::uint32_t mask) { mController.readFreezeFrameValues(base, mask); }

void ObdSession::onRawText(std::string_view text) {
    if (mPanel) mPanel->appendLog(text);
}

void ObdSession::startLiveValues(std::span<const ObdCatalogueItem* const> items) {
    mLive.start(items);
    mLiveOnWire = 0;
    // Only a request that was really queued counts. If the buffer refuses it, the count stays 0
    // and the next prompt tries again.
    if (mLive.active() && mController.enqueue(mLive.nextRequest()) == EnqueueResult::Queued) mLiveOnWire = 1;
}

void ObdSession::stopLiveValues() { mLive.stop(); }

void ObdSession::onPrompt() {
    mController.setBusy(false);
    if (!mLive.active()) return;
    // A prompt may belong to a panel request while no live one is out; the test keeps the unsigned
    // count from wrapping below 0.
    if (mLiveOnWire > 0) --mLiveOnWire;
    // The next PID only once the last live request had its prompt: the
    // panel's own requests are never crowded out.
    if (mLiveOnWire == 0 && mController.enqueue(mLive.nextRequest()) == EnqueueResult::Queued) mLiveOnWire = 1;
}

void ObdSession::onLine(std::string_view line, bool echo) {
    mParser.parseLine(line, echo);
    // answerLine() stands before the panel test, so the live values take an answer even when no
    // panel listens.
    if (!echo && mLive.active() && mLive.answerLine(line) && mPanel) mPanel->liveValuesChanged();
}

void ObdSession::onTimeout() {
    mLive.stop();
    mController.setBusy(false);
    mCodes.readFailed();
    mModel.setStatus(obdstatus::kTimeOut.view());
    mPrompts.message(kObdTimeoutWarning, MessageIcon::Warning, MessageButtons::Ok);
}

void ObdSession::onLinkStopped() {
    mLive.stop();
    ObdCommandBuffer& buffer = mController.commandBuffer();
    {
        // The inner block gives the lock back before the calls below, which can reach listeners.
        // If the lock is not had in time, the buffer is left as it is rather than changed
        // unguarded.
        SemaphoreGuard guard(buffer.lock(), ObdCommandBuffer::kEnqueueWaitMs);
        if (guard.held()) buffer.discardAll();
    }
    mController.setBusy(false);
    mCodes.readFailed();
    if (mModel.connected()) mModel.setConnected(false);
    // Nothing the interpreter or the connect sequence said still holds.
    mModel.setStatus({});
    if (mThread.endedByTransport()) {
        const std::string_view message = mThread.transport().goneMessage();
        if (!message.empty()) mPrompts.message(message, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void ObdSession::statusChanged() {
    if (mPanel) mPanel->statusChanged();
}

void ObdSession::controlsChanged() {
    if (mPanel) mPanel->controlsChanged();
}

void ObdSession::dataBlockCleared() {
    (void)mController.writeSelection(COBDInterface::Pids{});
    const std::array<ObdPidItem, kObdDataBlockPairs> empty{};
    mEvents.obdDataBlock(ObdDataBlock(empty));
    if (mPanel) mPanel->dataBlockCleared();
}

void ObdSession::morePidsWanted() {
    mController.askMorePids();
    if (mPanel) mPanel->morePidsWanted();
}

}  // namespace kvx
