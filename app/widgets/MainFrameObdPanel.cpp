#include "app/widgets/MainFrameObdPanel.h"

#include <QObject>
#include <QPushButton>

#include "app/AcquisitionController.h"
#include "app/CommandIds.h"
#include "app/CommandRules.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "app/widgets/MainFrameObdRows.h"
#include "app/widgets/MainFrameReportSource.h"
#include "obd/ObdInterfaceSetting.h"
#include "obd/ObdSession.h"
#include "obd/widgets/COBDCmdDlg.h"
#include "obd/widgets/ObdLiveDialog.h"
#include "ui/widgets/DialogUnits.h"
#include "platform/Prompts.h"

namespace kvx {

MainFrameObdPanel::MainFrameObdPanel(CMainFrame& frame)
    : mFrame(frame),
      mSession(frame.obdSession()),
      mReportSource(std::make_unique<MainFrameReportSource>(mSession, frame.obdRows().rows())),
      mReceiver(std::make_unique<QObject>()) {
    mPanel = std::make_unique<COBDCmdDlg>(
        COBDCmdDlg::Parts{mSession.model(), mSession.controller(), mSession.troubleCodes(), frame.prompts(),
                          frame.events(), &mSession.diagnosis()},
        &frame);
    mSession.setPanelListener(mPanel.get());
    mPanel->setReportSource(mReportSource.get());
    // "Élő adatok" beside the report's button: the ticked values polled while its window shows.
    mLive = new ObdLiveDialog(mSession, mPanel.get());
    auto* live = new QPushButton(QStringLiteral("Élő adatok"), mPanel.get());
    live->setObjectName(QStringLiteral("obdLiveValuesButton"));
    live->setGeometry(DialogUnits(mPanel->font()).rect(459, 328, 76, 15));
    QObject::connect(live, &QPushButton::clicked, mLive, [this] {
        mLive->show();
        mLive->raise();
    });
    QObject::connect(mPanel.get(), &QDialog::finished, mLive, &QWidget::hide);
    reloadChoice();
}

// The session outlives the panel: it must not call the panel any more, nor
// talk to the adapter this object owns.
MainFrameObdPanel::~MainFrameObdPanel() {
    mReceiver.reset();  // a search's end still on its way is not delivered
    if (mSearch.joinable()) mSearch.join();
    releaseAdapter();
    mSession.setPanelListener(nullptr);
}

void MainFrameObdPanel::reloadChoice() {
    mChoice.reset();
    if (mFrame.launchOptions().obdPort) {
        mChoice = mFrame.launchOptions().obdPort;
        return;
    }
    const ObdInterfaceSetting setting = readObdInterfaceSetting(mFrame.files().settings());
    if (setting.kind == ObdInterfaceSetting::Kind::SerialAdapter) mChoice = setting.adapter;
}

bool MainFrameObdPanel::adapterLinked() const {
    return !mSession.usesLoggerPipe() && mSession.linkThread().started() && !mSession.linkThread().endedByTransport();
}

void MainFrameObdPanel::open() {
    if (searching()) return;
    const std::optional<SerialAdapterChoice> adapter = mChoice;
    if (!adapter) {
        releaseAdapter();
        mPanel->exec();
        return;
    }
    if (adapterLinked() && mAdapter.port() == adapter->port) {
        mPanel->exec();
        return;
    }
    releaseAdapter();
    connectAdapter(*adapter);
}

void MainFrameObdPanel::connectAdapter(const SerialAdapterChoice& choice) {
    mSearching.store(true);
    mFrame.updateCommandStates();
    QObject* receiver = mReceiver.get();
    mSearch = std::thread([this, receiver, choice] {
        const ObdSerialTransport::ConnectResult result = mAdapter.connect({.port = choice.port, .baud = choice.baud});
        QMetaObject::invokeMethod(receiver, [this, result] { adapterSearched(result); }, Qt::QueuedConnection);
    });
}

void MainFrameObdPanel::adapterSearched(ObdSerialTransport::ConnectResult result) {
    mSearch.join();
    mSearching.store(false);
    mFrame.updateCommandStates();
    if (result != ObdSerialTransport::ConnectResult::Connected) {
        mFrame.prompts().message(mAdapter.message(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // The logger's link, if it ran, gives way: one link per session.
    ObdLinkThread& thread = mSession.linkThread();
    if (thread.started()) thread.stop(&mFrame.dispatcher());
    mSession.useTransport(&mAdapter);
    thread.start();
    mFrame.updateCommandStates();
    mPanel->exec();
}

// The adapter's link (running, or ended by a vanished port) stops, and the
// session goes back to the logger's pipe.
void MainFrameObdPanel::releaseAdapter() {
    if (mSession.usesLoggerPipe()) return;
    ObdLinkThread& thread = mSession.linkThread();
    if (thread.started()) thread.stop(&mFrame.dispatcher());
    mSession.useTransport(nullptr);
    mAdapter.close();
}

void CMainFrame::installObdPanelCommand() {
    mObdPanel = std::make_unique<MainFrameObdPanel>(*this);
    setCommandHandler(
        cmd::kObdInterface, [this] { mObdPanel->open(); },
        [this] {
            CommandContext context = mController->context();
            if (mObdPanel->chosenAdapter()) {
                // The adapter needs no logger, and the logger may acquire beside it.
                context.obdConnected = !mObdPanel->searching();
                context.running = false;
            }
            return CommandState{commandRule(cmd::kObdInterface, context).enabled, std::nullopt};
        });
}

}  // namespace kvx
