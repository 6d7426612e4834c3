/*
 * Joins the file commands to the window, the graph pane, the model and the settings store. Record
 * and close are sequences here that decide in which order the controller, the prompts and the file
 * commands act. The remaining methods are mostly short answers or actions on the pane and the
 * model that the file commands ask for through their view interface. The window's file menu
 * commands are also installed here.
 */
#include "app/widgets/MainFrameFiles.h"

#include "obd/widgets/ObdInterfacePage.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include "acquisition/SampleStore.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameObdPanel.h"
#include "device/DeviceLink.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "obd/ObdRowRanges.h"
#include "obd/ObdSession.h"
#include "obd/widgets/ObdInterfacePage.h"
#include "platform/HomeFolder.h"
#include "platform/Prompts.h"
#include "platform/widgets/QtSettingsStore.h"
#include "recording/widgets/SettingsCommand.h"

namespace kvx {

// Members are built in the order of their declaration, and later ones need earlier ones: mSettings
// points into mOwnSettings unless a store was passed in, and mCommands takes mFiles, the settings,
// the home folder and this object. Keep that order when adding members; it also makes mCommands go
// first at destruction.
MainFrameFiles::MainFrameFiles(CMainFrame& frame, SampleStore& store, GraphModel& model, CGraphWnd& graph,
                               Prompts& prompts, WorkerEvents& events, SettingsStore* settings, std::string home)
    : mFrame(frame),
      mGraph(graph),
      mStore(store),
      mModel(model),
      mPrompts(prompts),
      mOwnSettings(settings ? nullptr : std::make_unique<QtSettingsStore>()),
      mSettings(settings ? settings : mOwnSettings.get()),
      mHome(home.empty() ? userHomeFolder() : std::move(home)),
      mFiles(store, events),
      mCommands(FileCommands::Parts{store, mFiles, prompts, *mSettings, *this, events, mHome}) {}

MainFrameFiles::~MainFrameFiles() = default;

// Each early return leaves the recording unstarted: a cancelled offer, a stop or start that
// failed, or the unfinished recording opened instead.
void MainFrameFiles::record() {
    AcquisitionController& controller = mFrame.controller();
    // An unfinished recording is offered before this one empties its file.
    switch (const FileCommands::UnfinishedOffer offer = mCommands.offerUnfinishedRecording(); offer.choice) {
        case FileCommands::UnfinishedChoice::none:
        case FileCommands::UnfinishedChoice::discarded: break;
        case FileCommands::UnfinishedChoice::cancelled: return;
        case FileCommands::UnfinishedChoice::open:
            // Shown instead of a new recording; a running acquisition stops first, as with STOP.
            if (controller.running() && !controller.stop()) return;
            (void)mCommands.openUnfinishedRecording(offer.path);
            return;
    }
    // Without a running acquisition there would be nothing to record.
    if (!controller.running() && !controller.start()) return;
    // Reached only with an acquisition running, either from before or just started.
    mCommands.startRecording();
}

void MainFrameFiles::offerUnfinishedRecordingAtStart() {
    // Cancel leaves it alone: it is offered again at the next start and before the next recording.
    if (const FileCommands::UnfinishedOffer offer = mCommands.offerUnfinishedRecording();
        offer.choice == FileCommands::UnfinishedChoice::open)
        (void)mCommands.openUnfinishedRecording(offer.path);
}

// Without a recording or unsaved data the window closes unasked.
bool MainFrameFiles::confirmClose() {
    const bool recording = mStore.isRecording();
    if (!recording && !mStore.hasUnsavedData()) return true;
    const PromptAnswer answer = mPrompts.message(kCloseQuestion, MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel) return false;
    if (answer == PromptAnswer::No) {
        // The data are given up: the recording ends here, so that the stop at
        // shutdown does not offer its save dialog after all.
        mCommands.discardUnsaved();
        return true;
    }
    if (recording) {
        // The recording ends with its own save dialog; a cancelled one leaves the data unsaved.
        (void)mFrame.controller().stop();
        // The state of the store decides, not the result of the stop. Still recording means that
        // the stop did not take effect; unsaved data after it means that the save did not happen.
        // Both keep the window open.
        if (mStore.isRecording()) return false;
        return !mStore.hasUnsavedData();
    }
    // An empty result means that nothing was saved, so the window stays open.
    return !mCommands.saveMemoryAs().empty();
}

void MainFrameFiles::setDisplayMode(DisplayMode mode) { mGraph.setDisplayMode(mode); }
void MainFrameFiles::requestRefill() { mGraph.requestRefill(); }
void MainFrameFiles::requestRepaint() { mGraph.requestRepaint(); }
void MainFrameFiles::obdRowCountChanged(std::size_t activeRows) {
    mGraph.changeObdRowCount(static_cast<int>(activeRows));
}

const ChannelViews& MainFrameFiles::channelRecords() const { return mModel.view().channels; }

std::array<ObdPanelDefinition, kRecordingObdPanels> MainFrameFiles::obdPanels() const {
    return obdPanelsOf(mModel.obdChannels());
}

// The model takes the records first, because the classification then works on the OBD channels
// just taken over.
void MainFrameFiles::takeRecords(const RecordingHeader& header) {
    mModel.takeRecords(header.channels, header.obdPanels);
    ObdRowRanges::classifyOpened(mModel.obdChannels(), ObdRowRanges::readAutomaticRows(*mSettings));
}

void MainFrameFiles::showFromStart(std::uint64_t total) { mModel.showFromStart(total); }

// The identification number the OBD session read (Mode 09), when it has one.
std::string MainFrameFiles::vehicleVin() const { return std::string(mFrame.obdSession().diagnosis().vin.view()); }

// Gives a value in every case, unlike the math channel below.
std::optional<RecordingMetadata::Screen> MainFrameFiles::screenAtSave() const {
    const GraphViewState& view = mModel.view();
    return RecordingMetadata::Screen{view.usPerDivision(), view.timeTrack.position()};
}

// A math channel that is switched off is left out, even if it has settings.
std::optional<MathChannel> MainFrameFiles::mathAtSave() const {
    const MathChannel& math = mModel.mathChannel();
    return math.enabled ? std::optional<MathChannel>(math) : std::nullopt;
}

void MainFrameFiles::takeMath(const MathChannel& math) { mModel.setMathChannel(math); }

// Qt keeps override cursors on a stack, so every call with true needs exactly one with false. A
// missing one would leave the wait cursor on for the whole application.
void MainFrameFiles::setWaitCursor(bool shown) {
    if (shown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool MainFrameFiles::loggerConnected() const { return mFrame.deviceLink().isConnected(); }

// The handlers that capture `files` keep a reference to the commands inside mFiles, so that object
// must stay in place as long as they can run.
void CMainFrame::installFileCommands() {
    FileCommands& files = mFiles->commands();
    // UnknownKey leaves the shortcuts of the action untouched. A standard key sets all the
    // bindings the platform has for it.
    auto install = [&](CommandId id, CommandHandler handler, QKeySequence::StandardKey key) {
        setCommandHandler(id, std::move(handler), commandRuleOf(id));
        if (key != QKeySequence::UnknownKey) commandAction(id)->setShortcuts(key);
    };
    install(cmd::kNewMeasurement, [&files] { files.newMeasurement(); }, QKeySequence::New);
    install(cmd::kOpen, [&files] { (void)files.open(); }, QKeySequence::Open);
    install(cmd::kClose, [&files] { files.close(); }, QKeySequence::Close);
    install(cmd::kSave, [&files] { (void)files.saveMemoryAs(); }, QKeySequence::Save);
    install(cmd::kRecord, [this] { mFiles->record(); }, QKeySequence::UnknownKey);
    install(
        cmd::kSettings,
        [this] {
            // The page lives on the stack, just for the length of the settings command.
            ObdInterfacePage obdPage;
            (void)runSettingsCommand(this, mFiles->settings(), prompts(), mFiles->home(), {&obdPage});
            // Done whatever the command returned; the panel may not exist.
            if (mObdPanel) mObdPanel->reloadChoice();
        },
        QKeySequence::UnknownKey);
    // Exit gets just its shortcut here, no handler.
    commandAction(cmd::kExit)->setShortcuts(QKeySequence::Quit);
}

}  // namespace kvx
