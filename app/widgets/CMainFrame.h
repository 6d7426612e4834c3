#pragma once

#include <QMainWindow>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandIds.h"
#include "app/LaunchOptions.h"
#include "app/widgets/LockKeys.h"

class QAction;
class QDockWidget;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;

namespace kvx {

namespace measure {
class LiveMeasurements;
}  // namespace measure

class AcquisitionController;
class CGraphWnd;
class CommandProtocol;
class DeviceLink;
class MainFrameEvents;
class MainFrameExport;
class MainFrameGraphOutput;
class MainFrameFiles;
class MainFrameGraph;
class MainFrameGraphInput;
class MainFrameObdPanel;
class MainFrameObdRows;
class MainFrameOpening;
class MarshalledEvents;
class MeasurementPanel;
class MemoryStatus;
class NotificationDispatcher;
class ObdLinkThreadControl;
class ObdSession;
class Prompts;
class QtDispatcher;
class QtPrompts;
class WorkerEvents;
class GraphModel;
class SampleStore;
class SettingsStore;
class TickSource;
class UsbBackend;

// What the main window is built over. Members left empty are made from the
// launch options: the simulated logger for --simulate, libusb otherwise; the
// window's own message boxes; the free memory from /proc/meminfo.
struct FrameServices {
    FrameServices();
    FrameServices(FrameServices&&) noexcept;
    ~FrameServices();
    std::unique_ptr<UsbBackend> backend;
    Prompts* prompts = nullptr;
    const MemoryStatus* memory = nullptr;
    SettingsStore* settings = nullptr;  // empty: QSettings (QtSettingsStore)
    std::string home;                   // empty: the user's home (the default temporary folder's place)
    TickSource* obdTick = nullptr;      // the OBD answer time-out's clock; empty: the system tick
};

// What the command update shows for one command.
struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;  // set: the item carries a check mark when true
};

// The main window: menu, toolbar, status bar and the graph pane, and the owner
// of every long-lived object of the program.
//
// Commands: every menu item and toolbar button is a command id of the command
// table (app/CommandTable.h). setCommandHandler() gives a command its action and
// its enable/check rule; a command without a handler stays disabled. One
// function, updateCommandStates(), refreshes every item from the rules; it runs
// on a short timer and after every command and notification.
//
// Worker events: workers raise them on events() (the window's handlers,
// MainFrameEvents) or graphEvents() (the graph pane's: fill done, layout
// changed); either carries them to the user-interface thread.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kCommandUpdatePeriodMs = 100;
    // How long after a device-change notification the logger is looked for again.
    static constexpr int kDeviceChangeSettleMs = 150;
    // Status-bar panes, in order.
    enum Pane { kMessagePane = 0, kCapsPane, kNumPane, kScrollPane, kEmptyPane, kPaneCount };

    explicit CMainFrame(LaunchOptions options = {}, QWidget* parent = nullptr);
    CMainFrame(LaunchOptions options, FrameServices services, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Commands.
    using CommandHandler = std::function<void()>;
    using UpdateRule = std::function<CommandState()>;
    // A rule left empty means "always enabled, no check mark".
    void setCommandHandler(CommandId id, CommandHandler handler, UpdateRule rule = {});
    bool hasCommandHandler(CommandId id) const;
    // Runs the command's handler if the command is enabled. Unknown or disabled
    // commands do nothing.
    void executeCommand(CommandId id);
    // What the command's rule says now (false without a handler).
    bool commandEnabled(CommandId id) const;
    void updateCommandStates();
    QAction* commandAction(CommandId id) const;

    // Worker events from any thread, to the window's handlers and to the graph pane's.
    WorkerEvents& events();
    WorkerEvents& graphEvents();
    // For the waits of the user-interface thread on workers (waitServing).
    NotificationDispatcher& dispatcher();
    // Message boxes and choosers, usable from any thread.
    Prompts& prompts();

    // Refreshes every item from the rules, and the lock-key panes.
    // Sets the title: "KVX-4100 Data Logger v<ProductVersion>" and " - <file>" while a file is shown.
    void refreshTitle(std::string_view shownFile = {});
    const std::string& productVersion() const { return mProductVersion; }

    CGraphWnd* graphWnd() const { return mGraph.get(); }
    QToolBar* mainToolBar() const { return mToolBar.get(); }
    QLabel* statusPane(Pane pane) const { return mPanes[pane]; }
    const LaunchOptions& launchOptions() const { return mLaunchOptions; }
    // Where the CAPS, NUM and SCRL panes read the lock keys (queryLockKeys by default).
    // Where nothing tells the state, the panes keep their names shown.
    using LockKeySource = std::function<std::optional<LockKeyState>()>;
    void setLockKeySource(LockKeySource source);
    // Acquisition is running: set by START, cleared by STOP, connection loss and a
    // recording failure; read by the graph pane.
    std::atomic<bool>& acquisitionRunning() { return mAcquisitionRunning; }
    // The window has begun to close: the sequences are stopped, no more commands run.
    bool isShutDown() const { return mShutDown; }

    // The device sequences and operating modes behind the commands.
    AcquisitionController& controller() { return *mController; }
    DeviceLink& deviceLink() { return *mDeviceLink; }
    UsbBackend& usbBackend() { return *mBackend; }
    SampleStore& sampleStore() { return *mStore; }
    GraphModel& graphModel() { return *mGraphModel; }
    // The OBD interface model, controller, parser and link thread, for the control panel.
    ObdSession& obdSession() { return *mObdSession; }
    MainFrameObdRows& obdRows() { return *mObdRows; }
    // The file commands, the recording and the settings page (MainFrameFiles.cpp).
    MainFrameFiles& files() { return *mFiles; }
    // The command line's file, drops and the recent files (MainFrameOpening.cpp).
    MainFrameOpening& opening() { return *mOpening; }
    // "Exportálás…" (MainFrameExport.cpp).
    MainFrameExport& exporter() { return *mExport; }
    // "Kép mentése…", "Nyomtatás…", "PDF-be mentés" (MainFrameGraphOutput.cpp).
    MainFrameGraphOutput& graphOutput() { return *mGraphOutput; }
    CommandProtocol& commandProtocol() { return *mProtocol; }
    // "Mérések": the panel and the dock that holds it (MainFrameMeasurements.cpp).
    MeasurementPanel* measurementPanel() const { return mMeasurementPanel; }
    QDockWidget* measurementDock() const { return mMeasurementDock; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Command {
        QAction* action = nullptr;
        CommandHandler handler;
        UpdateRule rule;
    };

    void createWindow();
    void createCommands();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void installShellCommands();
    void installDeviceCommands();
    void installFileCommands();
    void installExportCommand();    // MainFrameExport.cpp
    void installGraphOutputCommands();  // MainFrameGraphOutput.cpp: image, print, PDF
    void installObdPanelCommand();  // MainFrameObdPanel.cpp
    void installGraphInput();       // MainFrameGraphInput.cpp: the graph's logger side, "Trigger"
    void installMeasurementCommand();  // MainFrameMeasurements.cpp: "Mérések"
    // The enable/check rule of `id` over the controller's state and the bars.
    UpdateRule commandRuleOf(CommandId id);
    void updateIndicators();
    // The message pane's state line (app/StatusLine.h), and the start picture's note.
    void updateStatusLine();
    bool showToolBarTip(QWidget* receiver, QEvent* event);
    void shutdown();

    // Members go in reverse order of declaration, after ~CMainFrame() has stopped
    // every worker (shutdown()) and released the SampleStore: first the command
    // protocol and the DeviceLink (the COBDInterface will go just before them),
    // then the controller, the USB backend, the graph pane, the toolbar and the
    // status bar, and last the prompt layer and the notification queue. The
    // controller is declared before the DeviceLink it uses, but built after it.
    LaunchOptions mLaunchOptions;
    std::string mProductVersion;
    // The user-interface thread's event queue, the window's event handlers and
    // the prompt layer come first and go last: every worker is stopped before them.
    std::unique_ptr<QtDispatcher> mDispatcher;
    std::unique_ptr<MainFrameEvents> mEventHandlers;
    std::unique_ptr<MarshalledEvents> mEvents;
    std::unique_ptr<QtPrompts> mPrompts;
    Prompts* mPromptsInUse = nullptr;  // mPrompts unless the services brought other prompts
    std::unique_ptr<MemoryStatus> mOwnMemoryStatus;
    const MemoryStatus* mMemoryStatus = nullptr;
    std::map<CommandId, Command> mCommands;
    QTimer* mCommandUpdateTimer = nullptr;

    // Frame decorations.
    std::unique_ptr<QStatusBar> mStatusBar;
    QLabel* mPanes[kPaneCount] = {};
    LockKeySource mLockKeys = queryLockKeys;
    std::unique_ptr<QToolBar> mToolBar;
    // The graph pane.
    std::unique_ptr<CGraphWnd> mGraph;
    std::unique_ptr<MarshalledEvents> mGraphEvents;  // to the pane on the user-interface thread
    // The measurements the fill thread runs after each fill: declared before
    // the store, so they outlive its fill thread.
    std::unique_ptr<measure::LiveMeasurements> mMeasurements;
    // The SampleStore the pane shows (released first, see ~CMainFrame()), and the
    // pane as the command sequences see it.
    std::unique_ptr<SampleStore> mStore;
    // The view state and OBD rows over the store (released after it).
    std::unique_ptr<GraphModel> mGraphModel;
    std::unique_ptr<MainFrameObdRows> mObdRows;  // the model's OBD rows in the pane
    std::unique_ptr<MainFrameGraph> mGraphControl;
    // The store's files and the file commands; released just before the store.
    std::unique_ptr<MainFrameFiles> mFiles;
    std::unique_ptr<MainFrameOpening> mOpening;  // over mFiles; released before it
    std::unique_ptr<MainFrameExport> mExport;    // reads the shown file of mFiles; released before it
    std::unique_ptr<MainFrameGraphOutput> mGraphOutput;
    MeasurementPanel* mMeasurementPanel = nullptr;  // in mMeasurementDock, a child of the window
    QDockWidget* mMeasurementDock = nullptr;
    // The acquisition-running flag.
    std::atomic<bool> mAcquisitionRunning{false};
    // The USB library behind the DeviceLink; it outlives the link.
    std::unique_ptr<UsbBackend> mBackend;
    // The OBD session (COBDInterface, the model, the parser, the link thread
    // and ObdThreadParams): it goes after the controller, which stops its thread.
    std::unique_ptr<ObdSession> mObdSession;
    std::unique_ptr<ObdLinkThreadControl> mObdLink;
    // The reader thread handle and ReaderThreadParams (inside the controller);
    // the OBD link thread is reached through mObdLink.
    std::unique_ptr<AcquisitionController> mController;
    // DeviceLink and the command protocol on its CMD pipe.
    std::unique_ptr<DeviceLink> mDeviceLink;
    std::unique_ptr<CommandProtocol> mProtocol;
    // The OBD control panel and what it shows; it goes first.
    std::unique_ptr<MainFrameObdPanel> mObdPanel;
    // What the graph's input reaches of the logger; goes before everything it uses.
    std::unique_ptr<MainFrameGraphInput> mGraphInput;
    bool mShutDown = false;
};

}  // namespace kvx
