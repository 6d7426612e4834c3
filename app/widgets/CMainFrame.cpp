#include "app/widgets/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <filesystem>
#include <system_error>

#include "acquisition/SampleStore.h"
#include "measure/LiveMeasurements.h"
#include "app/AcquisitionController.h"
#include "app/CommandRules.h"
#include "app/CommandTable.h"
#include "app/LaunchBackend.h"
#include "app/StatusLine.h"
#include "app/ObdLinkThreadControl.h"
#include "app/widgets/MainFrameEvents.h"
#include "app/widgets/MainFrameExport.h"
#include "app/widgets/MainFrameGraphOutput.h"
#include "app/widgets/MainFrameFiles.h"
#include "app/widgets/MainFrameGraph.h"
#include "app/widgets/MainFrameGraphInput.h"
#include "app/widgets/MainFrameObdPanel.h"
#include "app/widgets/MainFrameObdRows.h"
#include "app/widgets/MainFrameOpening.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "graph/GraphModel.h"
#include "graph/MathChannelSetting.h"
#include "graph/ReferenceLibrary.h"
#include "graph/ShownReferences.h"
#include "graph/widgets/CMathChannelDlg.h"
#include "graph/widgets/CReferenceDlg.h"
#include "graph/widgets/CGraphWnd.h"
#include "obd/ObdSession.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemoryStatus.h"
#include "platform/TickSource.h"
#include "platform/widgets/QtDispatcher.h"
#include "platform/widgets/QtPrompts.h"
#include "resources/widgets/Resources.h"
#include "simulator/SimulatedBackend.h"
#include "ui/VersionInfoReader.h"
#include "ui/widgets/CAboutDlg.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {

namespace {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Toolbar artwork of the commands that have a button.
QString toolBarIcon(CommandId id) {
    switch (id) {
        case cmd::kNewMeasurement: return QStringLiteral("new");
        case cmd::kOpen: return QStringLiteral("open");
        case cmd::kClose: return QStringLiteral("close");
        case cmd::kSave: return QStringLiteral("save");
        case cmd::kConnect: return QStringLiteral("connect");
        case cmd::kDisconnect: return QStringLiteral("disconnect");
        case cmd::kChannels1: return QStringLiteral("ch1");
        case cmd::kChannels2: return QStringLiteral("ch2");
        case cmd::kChannels4: return QStringLiteral("ch4");
        case cmd::kChannels8: return QStringLiteral("ch8");
        case cmd::kTrigger: return QStringLiteral("trigger");
        case cmd::kStart: return QStringLiteral("start");
        case cmd::kRecord: return QStringLiteral("record");
        case cmd::kStop: return QStringLiteral("stop");
        case cmd::kCursor: return QStringLiteral("cursor");
        case cmd::kMeasurements: return QStringLiteral("measure");
        case cmd::kDots: return QStringLiteral("dots");
        case cmd::kObdInterface: return QStringLiteral("obd");
        default: return {};
    }
}

QLabel* makePane(const QString& text, const QString& name, int minWidth) {
    auto* pane = new QLabel(text);
    pane->setObjectName(name);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(minWidth);
    return pane;
}

// The USB library the launch options ask for. The program's main() has checked
// the scenario file before the window opened; should it fail here after all,
// the error is shown and the simulated logger stays unplugged rather than
// carrying on with a scenario nobody asked for.
std::unique_ptr<UsbBackend> makeBackend(const LaunchOptions& options, Prompts& prompts) {
    LaunchBackend launch = makeLaunchBackend(options);
    if (launch.ok()) return std::move(launch.backend);
    prompts.message(launch.error, MessageIcon::Error);
    auto unplugged = std::make_unique<sim::SimulatedBackend>();
    unplugged->logger().unplug();
    return unplugged;
}

CommandState toCommandState(const CommandRuleState& rule) { return CommandState{rule.enabled, rule.checked}; }

}  // namespace

FrameServices::FrameServices() = default;
FrameServices::FrameServices(FrameServices&&) noexcept = default;
FrameServices::~FrameServices() = default;

CMainFrame::CMainFrame(LaunchOptions options, QWidget* parent) : CMainFrame(std::move(options), FrameServices{}, parent) {}

CMainFrame::CMainFrame(LaunchOptions options, FrameServices services, QWidget* parent)
    : QMainWindow(parent),
      mLaunchOptions(std::move(options)),
      mDispatcher(std::make_unique<QtDispatcher>()),
      mEventHandlers(std::make_unique<MainFrameEvents>(*this)),
      mEvents(std::make_unique<MarshalledEvents>(mDispatcher->dispatcher(), *mEventHandlers)),
      mPrompts(std::make_unique<QtPrompts>(mDispatcher->dispatcher(), this, fromUtf8(kAppTitleText))),
      // Construction, step 1: the status bar, the toolbar and the graph pane.
      mStatusBar(std::make_unique<QStatusBar>()),
      mToolBar(std::make_unique<QToolBar>()),
      mGraph(std::make_unique<CGraphWnd>()),
      mGraphEvents(std::make_unique<MarshalledEvents>(mDispatcher->dispatcher(), *mGraph)) {
    initResources();
    installFontSubstitutions();
    setObjectName(QStringLiteral("mainFrame"));
    setAttribute(Qt::WA_AlwaysShowToolTips);  // tool tips also while another window is active
    mAcquisitionRunning.store(false);
    mPromptsInUse = services.prompts ? services.prompts : mPrompts.get();
    mMemoryStatus = services.memory;
    if (!mMemoryStatus) {
        mOwnMemoryStatus = std::make_unique<ProcMemoryStatus>();
        mMemoryStatus = mOwnMemoryStatus.get();
    }
    // Step 1 (continued): the SampleStore allocates the sample ring.
    mStore = std::make_unique<SampleStore>(*mMemoryStatus, *mPromptsInUse, *mGraphEvents);
    mStore->setOwnerDispatcher(&dispatcher());
    mStore->setTriggerEvents(mEvents.get());  // a single shot's stop is the controller's
    mGraphModel = std::make_unique<GraphModel>(*mStore);
    mObdRows = std::make_unique<MainFrameObdRows>(*mGraphModel, *mGraph);
    mGraph->attachStore(mGraphModel.get());
    mGraphControl = std::make_unique<MainFrameGraph>(*mGraph, *mGraphModel);
    mFiles = std::make_unique<MainFrameFiles>(*this, *mStore, *mGraphModel, *mGraph, *mPromptsInUse, *mEvents,
                                              services.settings, services.home);
    mObdRows->attachSettings(mFiles->settings());
    mGraph->input().setSettings(&mFiles->settings());  // the user's own probes
    restoreShownReferences(mFiles->settings(), ReferenceLibrary(CReferenceDlg::libraryFolder()), mGraph->references());
    if (const auto math = readMathChannel(mFiles->settings())) mGraphModel->setMathChannel(*math);
    mOpening = std::make_unique<MainFrameOpening>(*this, mFiles->commands(), *mPromptsInUse, mFiles->settings());
    mExport = std::make_unique<MainFrameExport>(*this, *mPromptsInUse);
    mGraphOutput = std::make_unique<MainFrameGraphOutput>(*this, *mPromptsInUse);

    // Steps 2-3: ReaderThreadParams start zeroed and idle (in the controller);
    // the DeviceLink loads the USB library and detects the logger.
    mBackend = services.backend ? std::move(services.backend) : makeBackend(mLaunchOptions, *mPromptsInUse);
    mDeviceLink = std::make_unique<DeviceLink>(*mBackend, *mPromptsInUse, mEvents.get());
    mProtocol = std::make_unique<CommandProtocol>(*mDeviceLink, *mPromptsInUse);
    // Step 4: the COBDInterface with its command buffer, in the OBD session.
    mObdSession = std::make_unique<ObdSession>(*mDeviceLink, *mPromptsInUse, *mEvents,
                                               services.obdTick ? *services.obdTick : systemTickSource());
    mObdLink = std::make_unique<ObdLinkThreadControl>(*mObdSession);
    mController = std::make_unique<AcquisitionController>(AcquisitionController::Parts{
        *mDeviceLink, *mProtocol, *mStore, *mGraphControl, *mPromptsInUse, mAcquisitionRunning, &dispatcher(),
        *mObdLink, *mFiles});

    createWindow();
}

CMainFrame::~CMainFrame() {
    shutdown();
    mCommandUpdateTimer->stop();
    // The store goes first, while the pane is still there for a last fill-done
    // it may serve; the pane lets go of it before.
    mGraph->attachStore(nullptr);
    mGraphControl.reset();
    mExport.reset();
    mOpening.reset();
    mFiles.reset();
    mObdRows.reset();
    mStore.reset();
    mGraphModel.reset();  // after the store: its fill thread writes the model's OBD rows
}

void CMainFrame::createWindow() {
    // 1. Default frame creation; the frame has no client edge of its own.
    const QIcon icon(QStringLiteral(":/kvx/icons/program.svg"));
    setWindowIcon(icon);  // large (128) and small (129) icon: one scalable artwork

    // 2. The graph pane covers the client area.
    mGraph->setAcquisitionRunningFlag(&mAcquisitionRunning);
    setCentralWidget(mGraph.get());
    setFocusProxy(mGraph.get());

    // 3.-4. Toolbar and status bar, with the menu and the commands behind them.
    createCommands();
    createMenus();
    createToolBar();
    createStatusBar();

    // 5. Docking on every side, the toolbar docked at the top.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    addToolBar(Qt::TopToolBarArea, mToolBar.get());

    // 6. The window title.
    VersionInfoReader version;
    version.loadOwn();
    mProductVersion = version.GetProductVersion();
    version.Release();
    refreshTitle();

    // 7.-8. The DeviceLink reaches the graph pane through the controller's
    // divider reads; the COBDInterface gets it here when it joins. ObdThreadParams
    // and the reader's events start cleared, polling enabled (the controller).

    installShellCommands();
    installDeviceCommands();
    installFileCommands();
    installExportCommand();
    installGraphOutputCommands();
    installObdPanelCommand();
    installGraphInput();
    installMeasurementCommand();
    mCommandUpdateTimer = new QTimer(this);
    connect(mCommandUpdateTimer, &QTimer::timeout, this, &CMainFrame::updateCommandStates);
    mCommandUpdateTimer->start(kCommandUpdatePeriodMs);

    // 9. Device detection; an attached logger is connected at once. From here
    // on, devices coming and going reach the window as the device-changed event.
    mDeviceLink->startDeviceChangeNotifications();
    mController->connectIfPresent();
    updateCommandStates();

    setAcceptDrops(true);
    mOpening->openLaunchFiles(mLaunchOptions);
}

void CMainFrame::createCommands() {
    for (const CommandInfo& info : commandTable()) {
        auto* action = new QAction(fromUtf8(info.menuText), this);
        action->setObjectName(QStringLiteral("command%1").arg(info.id));
        action->setData(static_cast<uint>(info.id));
        action->setStatusTip(fromUtf8(info.prompt));
        action->setToolTip(fromUtf8(info.toolTip));
        const QString iconName = toolBarIcon(info.id);
        if (!iconName.isEmpty()) {
            action->setIcon(QIcon(QStringLiteral(":/kvx/icons/toolbar/%1.svg").arg(iconName)));
            action->setIconVisibleInMenu(false);
        }
        action->setEnabled(false);
        const CommandId id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { executeCommand(id); });
        mCommands[id].action = action;
    }
}

void CMainFrame::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));
    for (const MenuDefinition& definition : mainMenu()) {
        QMenu* menu = bar->addMenu(fromUtf8(definition.title));
        for (CommandId id : definition.items) {
            if (id == kSeparator) {
                menu->addSeparator();
            } else if (id == kRecentFilesMenu) {
                QMenu* recent = menu->addMenu(fromUtf8(kRecentFilesTitle));
                recent->setObjectName(QStringLiteral("recentFilesMenu"));
                mOpening->attachMenu(recent);
            } else {
                menu->addAction(mCommands.at(id).action);
            }
        }
    }
}

void CMainFrame::createToolBar() {
    QToolBar* bar = mToolBar.get();
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setWindowTitle(QStringLiteral("Eszköztár"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    // Disabled buttons get no mouse events of their own; the toolbar shows their tips for them.
    bar->installEventFilter(this);
    for (CommandId id : kvx::mainToolBar()) {
        if (id == kSeparator) {
            bar->addSeparator();
        } else {
            bar->addAction(mCommands.at(id).action);
        }
    }
}

void CMainFrame::createStatusBar() {
    QStatusBar* bar = mStatusBar.get();
    bar->setObjectName(QStringLiteral("statusBar"));
    mPanes[kMessagePane] = new QLabel(fromUtf8(kStatusReady));
    mPanes[kMessagePane]->setObjectName(QStringLiteral("messagePane"));
    mPanes[kMessagePane]->setIndent(3);
    bar->addWidget(mPanes[kMessagePane], 1);  // hidden while a prompt is shown
    const int indicatorWidth = bar->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12;
    mPanes[kCapsPane] = makePane(QStringLiteral("CAPS"), QStringLiteral("capsPane"), indicatorWidth);
    mPanes[kNumPane] = makePane(QStringLiteral("NUM"), QStringLiteral("numPane"), indicatorWidth);
    mPanes[kScrollPane] = makePane(QStringLiteral("SCRL"), QStringLiteral("scrollPane"), indicatorWidth);
    mPanes[kEmptyPane] = makePane(QString(), QStringLiteral("pane%1").arg(res::kEmptyPaneId), indicatorWidth);
    for (int pane = kCapsPane; pane < kPaneCount; ++pane) bar->addPermanentWidget(mPanes[pane]);
    setStatusBar(bar);
}

void CMainFrame::installShellCommands() {
    setCommandHandler(cmd::kExit, [this] { close(); });
    setCommandHandler(cmd::kAbout, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    setCommandHandler(
        cmd::kToolbar, [this] { mToolBar->setVisible(!mToolBar->isVisible()); },
        [this] { return CommandState{true, !mToolBar->isHidden()}; });
    setCommandHandler(
        cmd::kStatusBar, [this] { mStatusBar->setVisible(!mStatusBar->isVisible()); },
        [this] { return CommandState{true, !mStatusBar->isHidden()}; });
}

void CMainFrame::installDeviceCommands() {
    AcquisitionController& c = *mController;
    auto install = [&](CommandId id, CommandHandler handler) {
        setCommandHandler(id, std::move(handler), commandRuleOf(id));
    };

    install(cmd::kConnect, [&c] { c.connect(); });
    install(cmd::kDisconnect, [&c] { c.disconnect(); });
    for (CommandId id : {cmd::kChannels1, cmd::kChannels2, cmd::kChannels4, cmd::kChannels8}) {
        const int n = channelModeOf(id);
        install(id, [&c, n] { c.channelMode(n); });
    }
    install(cmd::kStart, [&c] { (void)c.start(); });
    install(cmd::kStop, [&c] { (void)c.stop(); });

    install(cmd::kStartPicture, [&c] { c.showStartPicture(); });
    install(cmd::kTimeGraph, [&c] { c.showTimeGraph(); });
    install(cmd::kCursor, [&c] { c.toggleCursors(); });
    install(cmd::kDots, [&c] { c.toggleDots(); });
    install(cmd::kReference, [this] {
        CReferenceDlg dialog(*mGraph, ReferenceLibrary(CReferenceDlg::libraryFolder()), &mFiles->settings(),
                             mPromptsInUse, this);
        dialog.exec();
    });
    install(cmd::kMathChannel, [this] {
        CMathChannelDlg dialog(*mGraphModel, *mGraph, &mFiles->settings(), mPromptsInUse, this);
        dialog.exec();
    });
    install(cmd::kDefaultView, [this, &c] {
        c.defaultView();
        mObdRows->rememberRanges();
    });

    install(cmd::kDriverVersion, [&c] { c.showDriverVersion(); });
    install(cmd::kSerialNumber, [&c] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        c.showSerialNumber();
        QApplication::restoreOverrideCursor();
    });
    install(cmd::kFirmwareVersion, [&c] { c.showFirmwareVersion(); });
}

// Every rule reads the same state; the bars' visibility is the window's.
CMainFrame::UpdateRule CMainFrame::commandRuleOf(CommandId id) {
    return [this, id] {
        CommandContext context = mController->context();
        context.toolBarVisible = !mToolBar->isHidden();
        context.statusBarVisible = !mStatusBar->isHidden();
        context.mathChannelOn = mGraphModel->mathChannel().enabled;
        return toCommandState(commandRule(id, context));
    };
}

void CMainFrame::setCommandHandler(CommandId id, CommandHandler handler, UpdateRule rule) {
    Command& command = mCommands[id];
    command.handler = std::move(handler);
    command.rule = std::move(rule);
    updateCommandStates();
}

bool CMainFrame::hasCommandHandler(CommandId id) const {
    const auto it = mCommands.find(id);
    return it != mCommands.end() && it->second.handler;
}

QAction* CMainFrame::commandAction(CommandId id) const {
    const auto it = mCommands.find(id);
    return it == mCommands.end() ? nullptr : it->second.action;
}

void CMainFrame::executeCommand(CommandId id) {
    const auto it = mCommands.find(id);
    if (it == mCommands.end() || !it->second.handler) return;
    if (it->second.rule && !it->second.rule().enabled) return;
    // A copy: the handler may replace itself.
    const CommandHandler handler = it->second.handler;
    handler();
    updateCommandStates();
}

bool CMainFrame::commandEnabled(CommandId id) const {
    const auto it = mCommands.find(id);
    if (it == mCommands.end() || !it->second.handler) return false;
    return !it->second.rule || it->second.rule().enabled;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() && mOpening->acceptsDrop(*event->mimeData())) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !mOpening->acceptsDrop(*event->mimeData())) return;
    event->acceptProposedAction();
    mOpening->drop(*event->mimeData());
}

void CMainFrame::updateCommandStates() {
    for (auto& [id, command] : mCommands) {
        if (!command.action) continue;
        CommandState state{false, std::nullopt};
        if (command.handler) state = command.rule ? command.rule() : CommandState{};
        command.action->setEnabled(state.enabled);
        // Checkable only while the mark is on, so an unmarked item shows no empty box.
        const bool marked = state.checked.value_or(false);
        command.action->setCheckable(marked);
        command.action->setChecked(marked);
    }
    updateIndicators();
    updateStatusLine();
}

void CMainFrame::updateStatusLine() {
    QLabel* pane = mPanes[kMessagePane];
    if (pane == nullptr || mShutDown) return;
    const CommandContext context = mController->context();
    WindowStatus status;
    status.present = context.present;
    status.running = context.running;
    status.waitingForTrigger = mStore->triggerWaiting();
    status.recording = context.recording;
    status.fileShown = context.fileShown;
    status.totalUs = context.totalUs;
    const std::string& path = context.recording ? mStore->temporaryFileName() : mStore->openedFileName();
    status.path = path;
    if (context.fileShown) status.shown = &mFiles->recordingFiles().shownMetadata();
    if (context.recording) {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(path, error);
        status.recordedBytes = error ? 0 : bytes;
    }
    const StatusLine line = statusLine(status);
    const QString text = fromUtf8(line.text);
    if (pane->text() != text) pane->setText(text);
    const QString style = line.alert ? QStringLiteral("color: #d00000; font-weight: bold;") : QString();
    if (pane->styleSheet() != style) pane->setStyleSheet(style);
    // The start picture tells the same when no logger is there to show.
    mGraph->setStartPictureNote(context.present ? QString() : fromUtf8(kStatusNoLogger));
}

void CMainFrame::setLockKeySource(LockKeySource source) {
    mLockKeys = std::move(source);
    updateIndicators();
}

void CMainFrame::updateIndicators() {
    if (!mPanes[kCapsPane]) return;
    const std::optional<LockKeyState> keys = mLockKeys ? mLockKeys() : std::nullopt;
    auto show = [](QLabel* pane, const QString& name, bool on) {
        const QString text = on ? name : QString();
        if (pane->text() != text) pane->setText(text);
    };
    show(mPanes[kCapsPane], QStringLiteral("CAPS"), !keys || keys->caps);
    show(mPanes[kNumPane], QStringLiteral("NUM"), !keys || keys->num);
    show(mPanes[kScrollPane], QStringLiteral("SCRL"), !keys || keys->scroll);
}

WorkerEvents& CMainFrame::events() { return *mEvents; }

WorkerEvents& CMainFrame::graphEvents() { return *mGraphEvents; }

NotificationDispatcher& CMainFrame::dispatcher() { return mDispatcher->dispatcher(); }

Prompts& CMainFrame::prompts() { return *mPromptsInUse; }

void CMainFrame::refreshTitle(std::string_view shownFile) {
    setWindowTitle(QString::fromStdString(kvx::windowTitle(mProductVersion, shownFile)));
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The main window hands the focus on to the graph pane.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !mGraph->hasFocus() &&
        (!focusWidget() || focusWidget() == this)) {
        mGraph->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// Mouse moves over a disabled button go on to the toolbar and the frame, so the
// tool tip request arrives at one of them; the tip of the button is shown anyway.
bool CMainFrame::showToolBarTip(QWidget* receiver, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    QToolBar* bar = mToolBar.get();
    const QPoint pos = receiver == bar ? help->pos() : bar->mapFrom(receiver, help->pos());
    if (!bar->isVisible() || !bar->rect().contains(pos)) return false;
    QAction* action = bar->actionAt(pos);
    if (!action || action->isSeparator()) return false;
    QToolTip::showText(help->globalPos(), action->toolTip(), bar);
    action->showStatusText(bar);
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mToolBar.get() && showToolBarTip(mToolBar.get(), event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::event(QEvent* event) {
    if (showToolBarTip(this, event)) return true;
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A running export reads the shown file: its progress dialog's Cancel ends it first.
    if (!mShutDown && (mExport->running() || !mFiles->confirmClose())) {
        event->ignore();
        return;
    }
    shutdown();
    QMainWindow::closeEvent(event);
}

void CMainFrame::shutdown() {
    if (mShutDown) return;
    mShutDown = true;
    // Shutdown order; the steps join here as their parts arrive:
    // 1. close a shown recording file (the Close command);
    // 2. if the device link is connected, the disconnect sequence (stop the
    //    acquisition and recording, stop and await the OBD link thread, then the
    //    reader thread, while serving blocking events: dispatcher().waitServing(...));
    // 3. (the packet ring owns its lock and event: nothing to close);
    // 4.-5. The windows and the members then go in reverse order of declaration.
    // Threads of a lost connection are stopped as well: none may outlive the link.
    mFiles->closeShownFile();
    if (mDeviceLink->isConnected() || mController->readerStarted() || mController->obdLink().started())
        mController->disconnect();
    mDeviceLink->stopDeviceChangeNotifications();
    mAcquisitionRunning.store(false);
}

}  // namespace kvx
