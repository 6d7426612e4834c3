#include "app/AcquisitionController.h"

#include <chrono>
#include <thread>

#include "acquisition/SampleStore.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "platform/Event.h"
#include "platform/NotificationDispatcher.h"
#include "platform/Prompts.h"
#include "platform/Semaphore.h"

namespace kvx {

namespace {
// How long clearing the memory waits for a worker to let go of the ring.
constexpr std::uint32_t kClearLockTimeoutMs = 2000;
// How long a STOP waits for the packets of the stopped stream still on their way
// into the store (a full packet ring decodes in a few milliseconds).
constexpr auto kReaderSettleTimeout = std::chrono::milliseconds(2000);
}  // namespace

void PendingFileCommands::finishRecording() { mStore.setUnsavedData(true); }

AcquisitionController::AcquisitionController(Parts parts)
    : mParts(parts),
      mPendingFiles(parts.store),
      mObd(parts.obdLink ? parts.obdLink : &mPendingObd),
      mFiles(parts.files ? parts.files : &mPendingFiles) {
    mReaderParams.running.store(false);
    mObd->setPollingEnabled(true);
}

AcquisitionController::~AcquisitionController() { stopThreads(); }

// --- Device sequences ---------------------------------------------------------------

void AcquisitionController::connect() {
    showTimeGraph();
    if (mParts.link.isConnected()) return;
    // A connection loss ends no thread: threads of the lost connection go first.
    stopThreads();
    if (mParts.link.openPipes() != DeviceLink::kOpened) return;  // its message has been shown

    mReaderParams.deviceLink = &mParts.link;
    mReaderParams.convertTarget = mParts.graph.convertTarget();
    mReaderParams.needRecordEvent = &mParts.store.needRecordEvent();
    mReaderParams.prompts = &mParts.prompts;
    mReader = startReaderThread(mReaderParams);  // starts the converter, then waits to be resumed

    // The OBD link thread (OBDLinkProc) starts here with polling enabled.
    mObd->start();
    mObd->setPollingEnabled(true);

    channelMode(logger::kMaxChannels);
    mParts.graph.readDividers(mParts.protocol);
}

void AcquisitionController::disconnect() {
    if (running()) stop();
    // A stop command that could not be sent leaves the flags set; with the
    // threads and pipes going they must not outlive the connection.
    if (running()) {
        leaveAcquisitionState();
        mFiles->finishRecording();
    }
    stopThreads();
    mParts.link.closePipes();
    if (mParts.store.totalAcquiredTime() == 0) {
        mParts.graph.setDisplayMode(DisplayMode::StartPicture);
        mParts.graph.requestRepaint();
    }
}

void AcquisitionController::stopThreads() {
    if (mObd->started()) mObd->stop(mParts.dispatcher);
    if (mReader.joinable()) {
        signalReaderStop(mReaderParams);
        Event& terminated = mReaderParams.terminatedEvent;
        if (mParts.dispatcher != nullptr && mParts.dispatcher->onOwnerThread()) {
            mParts.dispatcher->waitServing(terminated, kWaitForever);
        } else {
            (void)terminated.wait(kWaitForever);
        }
        mReader.join();
    }
    // Nothing is left for a later disconnect to stop; a later connect resets the events.
    mReaderParams.running.store(false);
}

void AcquisitionController::clearForNewData() {
    SampleStore& store = mParts.store;
    SemaphoreGuard lock(store.bufferLock(), kClearLockTimeoutMs);
    store.clearForNewData();
}

void AcquisitionController::channelMode(int n) {
    showTimeGraph();
    SampleStore& store = mParts.store;
    if (store.isFileShown()) return;
    if (store.samplesPerChannel() > 0) {
        const PromptAnswer answer =
            mParts.prompts.message(kModeChangeQuestion, MessageIcon::Question, MessageButtons::YesNoCancel);
        if (answer == PromptAnswer::Cancel) return;
        // A save that did not happen keeps the data: the mode stays as well.
        if (answer == PromptAnswer::Yes && mFiles->saveBeforeClearing().empty()) return;
    }
    clearForNewData();
    if (mParts.protocol.setChannelMode(n)) mParts.graph.setChannelCount(n);
    mParts.graph.requestRefill();
    mParts.graph.requestRepaint();
}

bool AcquisitionController::start() {
    showTimeGraph();
    clearForNewData();
    mParts.graph.readDividers(mParts.protocol);
    if (!mParts.protocol.startStopStream(true)) return false;
    // The OBD answers now come inside the data stream.
    mObd->setPollingEnabled(false);
    mParts.acquisitionRunning.store(true);
    if (mReader.joinable()) resumeReader(mReaderParams);
    return true;
}

bool AcquisitionController::stop() {
    showTimeGraph();
    if (!mParts.protocol.startStopStream(false)) return false;
    leaveAcquisitionState();
    mFiles->finishRecording();
    return true;
}

void AcquisitionController::leaveAcquisitionState() {
    pauseReader(mReaderParams);
    settleReader();
    mObd->setPollingEnabled(true);
    mParts.acquisitionRunning.store(false);
}

// Waits until the paused reader holds no packet and the converter has emptied
// the ring: a memory clear or a mode change right after the STOP then finds no
// block of the old stream arriving later. The wait serves the workers' sends.
void AcquisitionController::settleReader() {
    if (!mReader.joinable()) return;
    const auto deadline = std::chrono::steady_clock::now() + kReaderSettleTimeout;
    const auto settled = [&] {
        return readerSettled(mReaderParams) || std::chrono::steady_clock::now() >= deadline;
    };
    if (mParts.dispatcher != nullptr && mParts.dispatcher->onOwnerThread()) {
        mParts.dispatcher->waitServing(settled);
        return;
    }
    while (!settled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// --- Worker event handlers ------------------------------------------------------------

void AcquisitionController::onConnectionLost(LinkPipe pipe) {
    switch (pipe) {
        case LinkPipe::Cmd: mParts.prompts.message(kConnectionLostCmdMessage, MessageIcon::Error); break;
        case LinkPipe::Data:
            stop();  // the link is no longer connected: nothing is sent
            mParts.prompts.message(kConnectionLostDataMessage, MessageIcon::Error);
            break;
        case LinkPipe::Obd: mParts.prompts.message(kConnectionLostObdMessage, MessageIcon::Error); break;
        default: break;
    }
    // The threads and the other pipes stay; the device change after an unplug disconnects.
    if (running()) {
        leaveAcquisitionState();
        mFiles->finishRecording();
        mParts.graph.requestRefill();
        mParts.graph.requestRepaint();
    }
}

void AcquisitionController::onRecordWriteFailed(std::uint32_t cause) {
    (void)mParts.protocol.startStopStream(false);
    leaveAcquisitionState();
    if (cause == kCauseDiskFull) {
        mParts.prompts.message(kDiskFullMessage, MessageIcon::None);
    } else {
        mParts.prompts.message(kRecordWriteFailedMessage, MessageIcon::Error);
    }
    mFiles->finishRecording();
}

void AcquisitionController::onDeviceChange() {
    const bool present = mParts.link.detectDevice();
    if (present) {
        if (!mParts.link.isConnected()) connect();
    } else {
        disconnect();
    }
}

void AcquisitionController::connectIfPresent() {
    if (mParts.link.detectDevice()) connect();
}

// --- View and Help commands -------------------------------------------------------------

void AcquisitionController::showStartPicture() {
    mParts.graph.setDisplayMode(DisplayMode::StartPicture);
    mParts.graph.requestRepaint();
}

void AcquisitionController::showTimeGraph() {
    mParts.graph.setDisplayMode(DisplayMode::TimeGraph);
    mParts.graph.requestRefill();
    mParts.graph.requestRepaint();
}

void AcquisitionController::toggleCursors() {
    showTimeGraph();
    mParts.graph.setCursorsShown(!mParts.graph.cursorsShown());
    mParts.graph.requestRepaint();
}

void AcquisitionController::toggleDots() {
    showTimeGraph();
    mParts.graph.toggleDotsOnly();
}

void AcquisitionController::defaultView() {
    showTimeGraph();
    mParts.graph.defaultView();
    // The reset's 2 V/div is the display's only: while a logger is attached its
    // ranges are read again, so that display and logger agree.
    if (mParts.link.isConnected()) mParts.graph.readDividers(mParts.protocol);
    mParts.graph.requestRepaint();
}

void AcquisitionController::showDriverVersion() { mParts.protocol.showDriverVersion(); }
void AcquisitionController::showSerialNumber() { mParts.protocol.showSerialNumber(); }
void AcquisitionController::showFirmwareVersion() { mParts.protocol.showFirmwareVersion(); }

CommandContext AcquisitionController::context() const {
    const SampleStore& store = mParts.store;
    CommandContext c;
    c.connected = mParts.link.isConnected();
    c.present = mParts.link.isDevicePresent();
    c.running = running();
    c.recording = store.isRecording();
    c.fileShown = store.isFileShown();
    c.totalUs = store.totalAcquiredTime();
    c.unsaved = store.hasUnsavedData();
    c.channelCount = store.channelCount();
    c.displayMode = mParts.graph.displayMode();
    c.cursorsShown = mParts.graph.cursorsShown();
    c.dotsOnly = mParts.graph.dotsOnly();
    c.triggerEnabled = mParts.graph.triggerEnabled();
    c.obdConnected = c.connected;
    return c;
}

}  // namespace kvx
