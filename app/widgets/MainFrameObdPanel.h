#pragma once

#include <memory>

#include "dtc/TroubleCodeList.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdPanelRelay.h"
#include "obd/QueuedObdRequests.h"
#include "obd/RefusingObdRequestQueue.h"
#include "obd/TroubleCodeForwarder.h"

namespace kvx {

class CMainFrame;
class COBDCmdDlg;

// The OBD control panel of the main window with what it is given: the
// interface model, the trouble-code list (and the forwarder the response
// parser hands its answers to), and the requests. Until the OBD link is part
// of the window, the requests go to a queue that refuses each one with a status.
class MainFrameObdPanel {
public:
    explicit MainFrameObdPanel(CMainFrame& frame);
    ~MainFrameObdPanel();

    ObdInterfaceModel& model() { return mModel; }
    TroubleCodeList& troubleCodes() { return mCodes; }
    TroubleCodeForwarder& codeAnswers() { return mCodeForwarder; }
    COBDCmdDlg& panel() { return *mPanel; }

    // The "OBD interfész kezelése" command: the panel, modally.
    void open();

private:
    ObdInterfaceModel mModel;
    RefusingObdRequestQueue mQueue{mModel};
    QueuedObdRequests mRequests{mQueue, mModel};
    TroubleCodeList mCodes;
    TroubleCodeForwarder mCodeForwarder{mCodes};
    ObdPanelRelay mRelay;
    std::unique_ptr<COBDCmdDlg> mPanel;
};

}  // namespace kvx
