#pragma once

#include <memory>

namespace kvx {

class CMainFrame;
class COBDCmdDlg;
class MainFrameReportSource;
class ObdSession;

// The OBD control panel of the main window, showing the window's OBD session:
// its interface model, its controller for the requests and its trouble-code
// list; the panel hears the model's changes and the interpreter's raw text
// through the session for as long as it lives. Its diagnosis report takes the
// window's OBD rows' values.
class MainFrameObdPanel {
public:
    explicit MainFrameObdPanel(CMainFrame& frame);
    ~MainFrameObdPanel();
    MainFrameObdPanel(const MainFrameObdPanel&) = delete;
    MainFrameObdPanel& operator=(const MainFrameObdPanel&) = delete;

    COBDCmdDlg& panel() { return *mPanel; }

    // The "OBD interfész kezelése" command: the panel, modally.
    void open();

private:
    ObdSession& mSession;
    std::unique_ptr<MainFrameReportSource> mReportSource;
    std::unique_ptr<COBDCmdDlg> mPanel;
};

}  // namespace kvx
