/*
 * Drives one reader thread through a parameter block that both sides share: startReader fills the
 * block and launches the thread, start and stop send the device command before they resume or
 * pause it, and stopReader signals the end and joins. Waits either serve a dispatcher, when called
 * on its owner thread, or block plainly.
 */
#include "acquisition/AcquisitionSequence.h"

#include "device/CommandProtocol.h"
#include "platform/Event.h"
#include "platform/NotificationDispatcher.h"

namespace kvx {

AcquisitionSequence::AcquisitionSequence() { mParams.running.store(false); }

AcquisitionSequence::~AcquisitionSequence() { stopReader(nullptr); }

void AcquisitionSequence::startReader(DeviceLink& link, ConvertTarget& target, Event& needRecord, Prompts* prompts) {
    mParams.deviceLink = &link;
    mParams.convertTarget = &target;
    mParams.needRecordEvent = &needRecord;
    mParams.prompts = prompts;
    // Assigning to a joinable std::thread terminates the program, so a running reader must go
    // through stopReader before a second call.
    mReader = startReaderThread(mParams);  // starts the converter, then waits to be resumed
}

bool AcquisitionSequence::start(CommandProtocol& protocol) {
    if (!protocol.startStopStream(true)) return false;
    if (mReader.joinable()) resumeReader(mParams);
    return true;
}

bool AcquisitionSequence::stop(CommandProtocol& protocol, NotificationDispatcher* dispatcher) {
    // A refused command leaves the reader unpaused, still taking the stream.
    if (!protocol.startStopStream(false)) return false;
    settle(dispatcher);
    return true;
}

void AcquisitionSequence::settle(NotificationDispatcher* dispatcher) {
    pauseReader(mParams);
    if (!mReader.joinable()) return;
    const auto deadline = std::chrono::steady_clock::now() + kSettleTimeout;
    // The deadline counts as settled, so callers cannot tell a time-out from a drained ring.
    const auto settled = [&] { return readerSettled(mParams) || std::chrono::steady_clock::now() >= deadline; };
    if (dispatcher != nullptr && dispatcher->onOwnerThread()) {
        dispatcher->waitServing(settled);
        return;
    }
    while (!settled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AcquisitionSequence::stopReader(NotificationDispatcher* dispatcher) {
    if (mReader.joinable()) {
        signalReaderStop(mParams);
        Event& terminated = mParams.terminatedEvent;
        if (dispatcher != nullptr && dispatcher->onOwnerThread()) {
            dispatcher->waitServing(terminated, kWaitForever);
        } else {
            (void)terminated.wait(kWaitForever);
        }
        // Makes readerStarted() false and lets mParams be destroyed or refilled without a thread
        // using it.
        mReader.join();
    }
    // Nothing is left for a later disconnect to stop; a later connect resets the events.
    mParams.running.store(false);
}

}  // namespace kvx
