#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "obd/ObdSerialTransport.h"
#include "obd/SerialAdapterChoice.h"

class QObject;

namespace kvx {

class CMainFrame;
class COBDCmdDlg;
class MainFrameReportSource;
class ObdLiveDialog;
class ObdSession;

// The OBD control panel of the main window, showing the window's OBD session:
// its interface model, its controller for the requests and its trouble-code
// list; the panel hears the model's changes and the interpreter's raw text
// through the session for as long as it lives. Its diagnosis report takes the
// window's OBD rows' values.
//
// With a standalone adapter chosen (--obd-port, else the "OBD interfész"
// setting) the panel's session talks to it: the command first connects the
// adapter, the rate search on a worker thread so the window stays live, and
// shows the panel once it answered; a failure shows the adapter's message.
// The adapter's link runs until it ends (the port vanished) or the window goes.
class MainFrameObdPanel {
public:
    explicit MainFrameObdPanel(CMainFrame& frame);
    ~MainFrameObdPanel();
    MainFrameObdPanel(const MainFrameObdPanel&) = delete;
    MainFrameObdPanel& operator=(const MainFrameObdPanel&) = delete;

    COBDCmdDlg& panel() { return *mPanel; }
    ObdLiveDialog& liveValues() { return *mLive; }

    // The "OBD interfész kezelése" command: the panel, modally (after the
    // adapter's connect where one is chosen).
    void open();

    // The adapter of this run, or none for the logger's interpreter: as read
    // from the settings at the start and after each settings command.
    const std::optional<SerialAdapterChoice>& chosenAdapter() const { return mChoice; }
    void reloadChoice();
    // The adapter's connect is under way.
    bool searching() const { return mSearching.load(); }
    // The session's link runs over the adapter.
    bool adapterLinked() const;

private:
    void connectAdapter(const SerialAdapterChoice& choice);
    void adapterSearched(ObdSerialTransport::ConnectResult result);
    void releaseAdapter();

    CMainFrame& mFrame;
    ObdSession& mSession;
    std::unique_ptr<MainFrameReportSource> mReportSource;
    std::unique_ptr<COBDCmdDlg> mPanel;
    ObdLiveDialog* mLive = nullptr;  // "Élő adatok", the panel's child
    std::optional<SerialAdapterChoice> mChoice;
    ObdSerialTransport mAdapter;  // the session's transport while adapterLinked()
    std::thread mSearch;
    std::atomic<bool> mSearching{false};
    std::unique_ptr<QObject> mReceiver;  // where the search's end is delivered on the window's thread
};

}  // namespace kvx
