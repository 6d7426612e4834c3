#pragma once

// The program as an end-to-end test runs it, without a window: the simulated
// logger behind the real link, protocol, store, file commands and acquisition,
// and in the main window's place a graph pane over a real 1024 x 768 layout
// that draws nothing.

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/StoreConvertTarget.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "graph/CGraphLayout.h"
#include "graph/GraphModel.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowSet.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "recording/FileCommands.h"
#include "recording/FileCommandView.h"
#include "recording/RecordingFiles.h"
#include "SilencingBackend.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/PendingObdLink.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"

namespace kvx::test {

class EndToEndGraph final : public GraphControl, public FileCommandView {
public:
    // `rows`, when given, are laid out under the traces as the window lays them out.
    EndToEndGraph(GraphModel& model, DisplayMode mode, ObdRowSet* rows = nullptr)
        : mode(mode), model(model), rows(rows), target(model.store(), repaint) {
        view::applyClientSize(model.view(), layout, 1024, 768, rows);
        view::defaultView(model.view(), layout, rows, nullptr);
        model.setLayout(&layout);
    }
    ~EndToEndGraph() override { model.setLayout(nullptr); }

    DisplayMode displayMode() const override { return mode; }
    void setDisplayMode(DisplayMode m) override { mode = m; }
    void requestRefill() override {}
    void requestRepaint() override {}
    bool cursorsShown() const override { return false; }
    void setCursorsShown(bool) override {}
    bool dotsOnly() const override { return false; }
    void toggleDotsOnly() override {}
    void defaultView() override { view::defaultView(model.view(), layout, rows, nullptr); }
    void setChannelCount(int n) override { (void)model.setChannelCount(n); }
    bool readDividers(ChannelDividerSource&) override { return true; }
    bool triggerEnabled() const override { return false; }
    void keepPicture(std::uint64_t before) override { model.showScreenStartingBeforeEnd(before); }
    ConvertTarget* convertTarget() override { return &target; }
    void obdRowCountChanged(std::size_t n) override {
        obdRows = n;
        if (rows) view::changeObdRowCount(model.view(), layout, static_cast<int>(n), rows, nullptr);
    }
    void setWaitCursor(bool) override {}
    bool loggerConnected() const override { return connected; }
    const ChannelViews& channelRecords() const override { return model.view().channels; }
    std::array<ObdPanelDefinition, kRecordingObdPanels> obdPanels() const override {
        return obdPanelsOf(model.obdChannels());
    }
    void takeRecords(const RecordingHeader& header) override { model.takeRecords(header.channels, header.obdPanels); }
    void showFromStart(std::uint64_t total) override { model.showFromStart(total); }

    DisplayMode mode;
    std::size_t obdRows = 0;  // the last row count announced
    bool connected = true;
    GraphModel& model;
    ObdRowSet* rows;
    CGraphLayout layout;
    std::atomic<bool> repaint{false};
    StoreConvertTarget target;
};

// The acquisition's hooks into the file commands, as the main window wires them.
class FileCommandsAsHooks final : public FileCommandHooks {
public:
    explicit FileCommandsAsHooks(FileCommands& commands) : commands(commands) {}
    std::string saveBeforeClearing() override { return commands.saveBeforeClearing(); }
    void finishRecording() override { commands.finishRecording(); }
    void acquisitionStarted() override { commands.acquisitionStarted(); }
    FileCommands& commands;
};

// The whole wiring, connected to nothing yet: a test sets the logger up, then
// connects. Its files go to a folder of its own, removed at the end.
struct EndToEndProgram {
    // `folderName` names the test's folder (the process id is added);
    // `rowsUnderTraces`: the OBD rows are laid out under the traces.
    EndToEndProgram(const std::string& folderName, DisplayMode startMode, bool rowsUnderTraces)
        : folder(std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(::getpid()))),
          backend(std::make_unique<sim::SimulatedBackend>(logger)),
          link(backend, prompts, &sink),
          protocol(link, prompts),
          store(memory, prompts, sink),
          model(store),
          rows(model.obdChannels()),
          graph(model, startMode, rowsUnderTraces ? &rows : nullptr),
          files(store, sink),
          commands({store, files, prompts, settings, graph, sink, folder.string()}),
          hooks(commands),
          controller({link, protocol, store, graph, prompts, running, nullptr, obdLink, hooks}) {
        std::filesystem::create_directories(folder);
    }
    ~EndToEndProgram() {
        controller.disconnect();
        std::filesystem::remove_all(folder);
    }
    EndToEndProgram(const EndToEndProgram&) = delete;
    EndToEndProgram& operator=(const EndToEndProgram&) = delete;

    std::filesystem::path folder;
    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    SilencingBackend backend;
    ScriptedPrompts prompts;
    RecordingEvents sink;
    DeviceLink link;
    CommandProtocol protocol;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    MemorySettingsStore settings;
    SampleStore store;
    GraphModel model;  // the view over the store: its state, time track and OBD rows
    ObdRowSet rows;
    EndToEndGraph graph;
    RecordingFiles files;
    FileCommands commands;
    FileCommandsAsHooks hooks;
    PendingObdLink obdLink;
    std::atomic<bool> running{false};
    AcquisitionController controller;
};

}  // namespace kvx::test
