#pragma once

#include "platform/WorkerEvents.h"

namespace kvx {

class CMainFrame;

// The main window's handlers of worker events, run on the user-interface thread
// (the window's MarshalledEvents carries them there). The graph pane handles its
// own events (fill done, layout changed).
class MainFrameEvents final : public WorkerEvents {
public:
    explicit MainFrameEvents(CMainFrame& frame) : mFrame(frame) {}

    // The pipe's message; an acquisition running ends (the controller).
    void connectionLost(LinkPipe pipe) override;
    // Handled a moment later (CMainFrame::kDeviceChangeSettleMs): when the logger
    // was pulled out, the workers' failing transfers report their connection loss
    // first, and the disconnect comes after, as the loss handler expects.
    void deviceChanged() override;
    // The OBD link thread's events go to the OBD session (MainFrameObd.cpp).
    void obdRawText(std::string_view text) override;
    void obdPrompt() override;
    void obdLine(std::string_view line, bool echo) override;
    void obdTimeout() override;
    void obdLinkEnded() override;
    // The control panel's data block goes to the OBD value rows (MainFrameObdRows.cpp).
    void obdDataBlock(ObdDataBlock pairs) override;
    // The title follows the shown file; a shown file is seen from its start.
    void titleChanged() override;
    // The recording could not write: the controller stops and finishes it.
    void recordWriteFailed(std::uint32_t cause) override;
    // The single shot caught its edge: the controller stops.
    void singleShotCaught() override;

private:
    void refreshCommands();

    CMainFrame& mFrame;
};

}  // namespace kvx
