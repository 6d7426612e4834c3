#pragma once

// The parts an end-to-end test puts where the main window would be: the graph
// pane over a real store and a 1024 x 768 layout, without drawing, and the
// file commands as the acquisition's hooks.

#include <atomic>
#include <cstddef>
#include <string>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/StoreConvertTarget.h"
#include "graph/CGraphLayout.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowSet.h"
#include "recording/FileCommandView.h"
#include "recording/FileCommands.h"

namespace kvx::test {

class EndToEndGraph final : public GraphControl, public FileCommandView {
public:
    // `rows`, when given, are laid out under the traces as the window lays them out.
    EndToEndGraph(SampleStore& store, DisplayMode mode, ObdRowSet* rows = nullptr)
        : mode(mode), store(store), rows(rows), target(store, repaint) {
        view::applyClientSize(store.view(), layout, 1024, 768, rows);
        view::defaultView(store.view(), layout, rows);
        store.setLayout(&layout);
    }
    ~EndToEndGraph() override { store.setLayout(nullptr); }

    DisplayMode displayMode() const override { return mode; }
    void setDisplayMode(DisplayMode m) override { mode = m; }
    void requestRefill() override {}
    void requestRepaint() override {}
    bool cursorsShown() const override { return false; }
    void setCursorsShown(bool) override {}
    bool dotsOnly() const override { return false; }
    void toggleDotsOnly() override {}
    void defaultView() override { view::defaultView(store.view(), layout, rows); }
    bool readDividers(ChannelDividerSource&) override { return true; }
    bool triggerEnabled() const override { return false; }
    ConvertTarget* convertTarget() override { return &target; }
    void obdRowCountChanged(std::size_t n) override {
        obdRows = n;
        if (rows) view::changeObdRowCount(store.view(), layout, static_cast<int>(n), rows, nullptr);
    }
    void setWaitCursor(bool) override {}
    bool loggerConnected() const override { return connected; }

    DisplayMode mode;
    std::size_t obdRows = 0;  // the last row count announced
    bool connected = true;
    SampleStore& store;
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
    FileCommands& commands;
};

}  // namespace kvx::test
