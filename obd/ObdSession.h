#pragma once

#include <string_view>

#include "dtc/TroubleCodeList.h"
#include "obd/COBDInterface.h"
#include "obd/DiagnosisListener.h"
#include "obd/ObdInterfaceListener.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdLinkThread.h"
#include "obd/ObdLiveValues.h"
#include "obd/ObdPipeTransport.h"
#include "obd/ObdResponseParser.h"
#include "obd/TroubleCodeForwarder.h"

namespace kvx {

class DeviceLink;
class ObdPanelListener;
class Prompts;
class TickSource;
class WorkerEvents;

inline constexpr std::string_view kObdTimeoutWarning =
    "Időtúllépés! Az OBD interfész nem válaszolt 15mp-en belül.\r\nEllenőrizze a csatlakozásokat és próbálja újra.";

// Everything OBD of the main window, without any window: the interface model
// the control panel shows, the OBD controller with its command buffer, the
// response parser, the trouble-code list, and the link thread. The window
// hands the OBD events of the link thread to the on...() handlers; the
// control panel is given model(), controller() and troubleCodes() and listens
// through setPanelListener() (the session itself is the model's listener: it
// acts on the data block clears and the wish for more PIDs, and passes the
// rest on). User-interface thread, except what the link thread does itself.
class ObdSession final : public ObdInterfaceListener, private DiagnosisListener {
public:
    // `events`: where the link thread raises its events, and where a cleared
    // data block goes (obdDataBlock). All must outlive the session.
    ObdSession(DeviceLink& link, Prompts& prompts, WorkerEvents& events, TickSource& clock);
    ObdSession(const ObdSession&) = delete;
    ObdSession& operator=(const ObdSession&) = delete;

    ObdInterfaceModel& model() { return mModel; }
    COBDInterface& controller() { return mController; }
    ObdResponseParser& parser() { return mParser; }
    TroubleCodeList& troubleCodes() { return mCodes; }
    // What the answers told of the vehicle beside its codes; its freeze frame
    // also goes to the trouble-code list, and its masks ask for the frame's values.
    const VehicleDiagnosis& diagnosis() const { return mParser.diagnosis().diagnosis(); }
    ObdLinkThread& linkThread() { return mThread; }
    // The link's transport from its next start on: `transport` (a serial
    // adapter; it must outlive its use), or the logger's OBD pipe for null.
    void useTransport(ObdTransport* transport);
    bool usesLoggerPipe() const { return &mThread.transport() == &mPipe; }
    // Null: nobody listens.
    void setPanelListener(ObdPanelListener* panel) { mPanel = panel; }

    // --- Live values ("Élő adatok") ----------------------------------------------
    // Polls `items` in turn, one request on the wire at a time, each after the
    // prompt of the one before; the panel hears liveValuesChanged() for each
    // answer. A time-out or the link's end stops it.
    void startLiveValues(std::span<const ObdCatalogueItem* const> items);
    void stopLiveValues();
    const ObdLiveValues& liveValues() const { return mLive; }

    // --- The link thread's events, on the user-interface thread ------------------
    void onRawText(std::string_view text);
    void onPrompt();
    // `echo`: the link thread found the line to repeat its request.
    void onLine(std::string_view line, bool echo = false);
    // Busy off, the time-out's status and box; a code reading waiting for its answer failed.
    void onTimeout();
    // The link thread has ended (obdLinkEnded, after its last line): nothing
    // queued will be answered any more, so the requests go, busy goes, a code
    // reading fails, the vehicle connection is over (the panel is usable,
    // "Csatlakozás" first) and the status line is empty. When the link ended
    // because its transport was gone, the transport's message is shown once.
    void onLinkStopped();

    // --- ObdInterfaceListener ----------------------------------------------------
    void statusChanged() override;
    void controlsChanged() override;
    void dataBlockCleared() override;
    void morePidsWanted() override;

private:
    // DiagnosisListener
    void diagnosisChanged() override;
    void freezeFramePids(std::uint8_t base, std::uint32_t mask) override;

    Prompts& mPrompts;
    WorkerEvents& mEvents;
    ObdPanelListener* mPanel = nullptr;
    ObdInterfaceModel mModel;
    COBDInterface mController;
    TroubleCodeList mCodes;
    TroubleCodeForwarder mCodeForwarder{mCodes};
    ObdResponseParser mParser;
    ObdLiveValues mLive;
    unsigned mLiveOnWire = 0;  // live requests queued and not yet answered by a prompt
    ObdPipeTransport mPipe;
    ObdLinkThread mThread;  // last: it stops before the rest goes
};

}  // namespace kvx
