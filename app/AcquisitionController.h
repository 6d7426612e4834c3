#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "acquisition/AcquisitionSequence.h"
#include "acquisition/ReaderThread.h"
#include "app/CommandRules.h"
#include "platform/WorkerEvents.h"

namespace kvx {

class ChannelDividerSource;
class CommandProtocol;
class ConvertTarget;
class DeviceLink;
class NotificationDispatcher;
class Prompts;
class SampleStore;

inline constexpr std::string_view kModeChangeQuestion =
    "Üzemmód váltás esetén az adatok elvesznek.\r\nKívánja menteni az adatokat?";
inline constexpr std::string_view kConnectionLostCmdMessage = "A kapcsolat megszakadt az interfésszel.(CMD)";
inline constexpr std::string_view kConnectionLostDataMessage = "A kapcsolat megszakadt az interfésszel.(DATA)";
inline constexpr std::string_view kConnectionLostObdMessage = "A kapcsolat megszakadt az interfésszel.(OBD)";
inline constexpr std::string_view kDiskFullMessage = "Fájl művelet hiba!\r\nMegtelt a lemez!";
inline constexpr std::string_view kRecordWriteFailedMessage = "Fájl művelet hiba!\r\nLehet, hogy megtelt a lemez.";

// What the command sequences use of the graph pane.
class GraphControl {
public:
    virtual ~GraphControl() = default;
    virtual DisplayMode displayMode() const = 0;
    // StartPicture (with a repaint) or TimeGraph (with a refill and a repaint).
    virtual void setDisplayMode(DisplayMode mode) = 0;
    virtual void requestRefill() = 0;
    virtual void requestRepaint() = 0;
    virtual bool cursorsShown() const = 0;
    virtual void setCursorsShown(bool shown) = 0;
    virtual bool dotsOnly() const = 0;
    // Switches to the time graph, inverts the dots-only flag, requests a repaint.
    virtual void toggleDotsOnly() = 0;
    // The "Default View" reset of the view state.
    virtual void defaultView() = 0;
    // The channel mode the logger accepted into the store (1, 2, 4 or 8);
    // the first channel becomes the selected one.
    virtual void setChannelCount(int n) = 0;
    // The logger's dividers into the channel records (zero lines kept); false when the request failed.
    virtual bool readDividers(ChannelDividerSource& source) = 0;
    virtual bool triggerEnabled() const = 0;
    // After STOP: the browse position at the screen that starts `before`
    // microseconds before the end of the data, with a refill.
    virtual void keepPicture(std::uint64_t before) = 0;
    // Where the converter thread delivers its blocks and repaint requests.
    virtual ConvertTarget* convertTarget() = 0;
};

// The OBD link thread as connect and disconnect see it, and the polling-enabled
// flag of its parameter block.
class ObdLinkControl {
public:
    virtual ~ObdLinkControl() = default;
    // Connect: creates the thread's events and starts it.
    virtual void start() = 0;
    // Disconnect: sets its stop event and waits for it to end (serving sends on
    // `dispatcher` meanwhile, when there is one); then releases it.
    virtual void stop(NotificationDispatcher* dispatcher) = 0;
    virtual bool started() const = 0;
    virtual void setPollingEnabled(bool enabled) = 0;
    virtual bool pollingEnabled() const = 0;
};

// The file-command steps the sequences call.
class FileCommandHooks {
public:
    virtual ~FileCommandHooks() = default;
    // The Yes answer of the question before a channel mode clears the memory;
    // the saved path, empty when nothing was saved (cancelled or failed): the
    // command then stops. No file is shown afterwards: the command goes on.
    virtual std::string saveBeforeClearing() = 0;
    // Every path that stops an acquisition, after the logger has stopped sending.
    virtual void finishRecording() = 0;
    // START: the logger sends into a cleared memory; the data begin now.
    virtual void acquisitionStarted() = 0;
};

// The device commands and operating modes of the main window: the connect,
// disconnect, channel-mode, START and STOP sequences, the connection-loss and
// device-change handlers, the view and Help commands, and the state the
// command rules read. It owns the reader thread and its parameter block; the
// link, protocol, store, graph and prompts are the main window's.
// User-interface thread only.
class AcquisitionController {
public:
    struct Parts {
        DeviceLink& link;
        CommandProtocol& protocol;
        SampleStore& store;
        GraphControl& graph;
        Prompts& prompts;
        std::atomic<bool>& acquisitionRunning;  // the main window's flag
        NotificationDispatcher* dispatcher = nullptr;  // waits for workers serve sends on it
        ObdLinkControl& obdLink;
        FileCommandHooks& files;
    };

    explicit AcquisitionController(Parts parts);
    // Stops the reader thread if it still runs (the main window runs the
    // disconnect sequence before; this is the safety net).
    ~AcquisitionController();
    AcquisitionController(const AcquisitionController&) = delete;
    AcquisitionController& operator=(const AcquisitionController&) = delete;

    // --- Device sequences ---------------------------------------------------------
    void connect();
    void disconnect();
    // N = 1, 2, 4 or 8.
    void channelMode(int n);
    // True when the stream started.
    bool start();
    // True when the stop command was sent.
    bool stop();

    // --- Worker event handlers ------------------------------------------------------
    // Connection lost on `pipe`: its message, and the acquisition state ends.
    void onConnectionLost(LinkPipe pipe);
    // Device changed: detect again; connect when it came, disconnect when it went.
    void onDeviceChange();
    // The recording thread could not write (`cause` 13: the disk is full): the
    // stream stops, the acquisition state ends, the message, the recording finishes.
    void onRecordWriteFailed(std::uint32_t cause);
    // A live fill caught the single shot's edge: STOP, which keeps that picture.
    void onSingleShotCaught();
    // At window creation: connect if a logger is attached.
    void connectIfPresent();

    // --- View and Help commands -----------------------------------------------------
    void showStartPicture();
    void showTimeGraph();
    void toggleCursors();
    void toggleDots();
    void defaultView();
    void showDriverVersion();
    void showSerialNumber();
    void showFirmwareVersion();

    // --- State ------------------------------------------------------------------------
    bool running() const { return mParts.acquisitionRunning.load(); }
    bool readerStarted() const { return mSequence.readerStarted(); }
    const ReaderThreadParams& readerParams() const { return mSequence.readerParams(); }
    ObdLinkControl& obdLink() { return mParts.obdLink; }
    // The rule inputs from the link, the store, the graph and the running flag
    // (the bars' visibility is the window's to add).
    CommandContext context() const;

private:
    // Steps 2-4 of the disconnect sequence: OBD link thread, reader thread, release.
    void stopThreads();
    // The reader settles (AcquisitionSequence::settle), polling is enabled, the running flag cleared.
    void leaveAcquisitionState();
    void clearForNewData();

    Parts mParts;
    // The reader thread and its parameter block, and the stream's steps.
    AcquisitionSequence mSequence;
};

}  // namespace kvx
