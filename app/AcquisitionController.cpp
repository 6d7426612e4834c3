#include "app/AcquisitionController.h"

#include <chrono>
#include <optional>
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
}  // namespace

AcquisitionController::AcquisitionController(Parts parts) : mParts(parts) { mParts.obdLink.setPollingEnabled(true); }

AcquisitionController::~AcquisitionController() { stopThreads(); }

// --- Device sequences ---------------------------------------------------------------

void AcquisitionController::connect() {
    showTimeGraph();
    if (mParts.link.isConnected()) return;
    // A connection loss ends no thread: threads of the lost connection go first.
    stopThreads();
    if (mParts.link.openPipes() != DeviceLink::kOpened) return;  // its message has been shown

    mSequence.startReader(mParts.link, *mParts.graph.convertTarget(), mParts.store.needRecordEvent(), &mParts.prompts);

    // The OBD link thread (OBDLinkProc) starts here with polling enabled.
    mParts.obdLink.start();
    mParts.obdLink.setPollingEnabled(true);

    channelMode(logger::kMaxChannels);
    mParts.graph.readDividers(mParts.protocol);
}

void AcquisitionController::disconnect() {
    if (running()) stop();
    // A stop command that could not be sent leaves the flags set; with the
    // threads and pipes going they must not outlive the connection.
    if (running()) {
        leaveAcquisitionState();
        mParts.files.finishRecording();
    }
    stopThreads();
    mParts.link.closePipes();
    if (mParts.store.totalAcquiredTime() == 0) {
        mParts.graph.setDisplayMode(DisplayMode::StartPicture);
        mParts.graph.requestRepaint();
    }
}

void AcquisitionController::stopThreads() {
    if (mParts.obdLink.started()) mParts.obdLink.stop(mParts.dispatcher);
    mSequence.stopReader(mParts.dispatcher);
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
        if (answer == PromptAnswer::Yes && mParts.files.saveBeforeClearing().empty()) return;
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
    if (!mSequence.start(mParts.protocol)) return false;
    mParts.files.acquisitionStarted();
    // The OBD answers now come inside the data stream.
    mParts.obdLink.setPollingEnabled(false);
    mParts.acquisitionRunning.store(true);
    return true;
}

bool AcquisitionController::stop() {
    showTimeGraph();
    if (!mSequence.stop(mParts.protocol, mParts.dispatcher)) return false;
    // Taken before a recording's file replaces the ring: the picture on screen
    // (the live end or the last triggered one) is what STOP keeps.
    const std::optional<std::uint64_t> shown = mParts.store.liveScreenStartBeforeEnd();
    mParts.obdLink.setPollingEnabled(true);
    mParts.acquisitionRunning.store(false);
    mParts.files.finishRecording();
    if (shown) mParts.graph.keepPicture(*shown);
    return true;
}

void AcquisitionController::leaveAcquisitionState() {
    mSequence.settle(mParts.dispatcher);
    mParts.obdLink.setPollingEnabled(true);
    mParts.acquisitionRunning.store(false);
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
        mParts.files.finishRecording();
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
    mParts.files.finishRecording();
}

void AcquisitionController::onDeviceChange() {
    const bool present = mParts.link.detectDevice();
    if (present) {
        if (!mParts.link.isConnected()) connect();
    } else {
        disconnect();
    }
}

void AcquisitionController::onSingleShotCaught() {
    // A STOP of the user's may have come first.
    if (running()) stop();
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
