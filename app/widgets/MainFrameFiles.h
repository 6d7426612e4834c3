#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/AcquisitionController.h"
#include "recording/FileCommands.h"
#include "recording/FileCommandView.h"
#include "recording/RecordingFiles.h"

namespace kvx {

class CGraphWnd;
class CMainFrame;
class GraphModel;
class Prompts;
class SampleStore;
class SettingsStore;
class WorkerEvents;

// Asked before the window closes while data are unsaved or a recording runs.
inline constexpr std::string_view kCloseQuestion =
    "A program bezárása esetén az adatok elvesznek.\r\nKívánja menteni az adatokat?";

// The main window's side of the recording files: the store's files, the file
// commands over the window's dialogs, cursor and graph pane, the settings
// store, and the file steps the device sequences call (FileCommandHooks).
// User-interface thread only.
class MainFrameFiles final : public FileCommandHooks, public FileCommandView {
public:
    // `settings` null: QSettings; `home` empty: the user's home folder.
    MainFrameFiles(CMainFrame& frame, SampleStore& store, GraphModel& model, CGraphWnd& graph, Prompts& prompts,
                   WorkerEvents& events,
                   SettingsStore* settings, std::string home);
    ~MainFrameFiles() override;

    FileCommands& commands() { return mCommands; }
    RecordingFiles& recordingFiles() { return mFiles; }
    SettingsStore& settings() { return *mSettings; }
    const std::string& home() const { return mHome; }

    // The Record command: START when no acquisition runs, then the recording.
    // An unfinished recording in the temporary file is offered first: Open
    // shows it instead (a running acquisition stops), Discard goes on with the
    // recording, Cancel gives the Record up.
    void record();
    // At start, after the window shows: offers an unfinished recording (Open
    // shows it; Cancel leaves it to be offered again).
    void offerUnfinishedRecordingAtStart();
    // Before the window closes: with unsaved data or a recording, asks whether
    // to save. Yes saves (a recording ends with its save dialog); a save that
    // did not happen, a STOP the logger did not take, or Cancel, keeps the
    // window open. No gives the data up: a recording ends without its dialog.
    // True: close.
    bool confirmClose();
    // The first shutdown step: the shown file is closed.
    void closeShownFile() { (void)mFiles.closeShown(); }

    // FileCommandHooks
    std::string saveBeforeClearing() override { return mCommands.saveBeforeClearing(); }
    void finishRecording() override { mCommands.finishRecording(); }
    void acquisitionStarted() override { mCommands.acquisitionStarted(); }

    // FileCommandView
    void setDisplayMode(DisplayMode mode) override;
    void requestRefill() override;
    void requestRepaint() override;
    void obdRowCountChanged(std::size_t activeRows) override;
    void setWaitCursor(bool shown) override;
    bool loggerConnected() const override;
    const ChannelViews& channelRecords() const override;
    std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels() const override;
    void takeRecords(const RecordingHeader& header) override;
    void showFromStart(std::uint64_t total) override;
    std::optional<RecordingMetadata::Screen> screenAtSave() const override;
    std::string vehicleVin() const override;
    std::optional<MathChannel> mathAtSave() const override;
    void takeMath(const MathChannel& math) override;

private:
    CMainFrame& mFrame;
    CGraphWnd& mGraph;
    SampleStore& mStore;
    GraphModel& mModel;
    Prompts& mPrompts;
    std::unique_ptr<SettingsStore> mOwnSettings;
    SettingsStore* mSettings;
    std::string mHome;
    RecordingFiles mFiles;
    FileCommands mCommands;
};

}  // namespace kvx
