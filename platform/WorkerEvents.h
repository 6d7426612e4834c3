#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kvx {

// The pipe of the logger on which a transfer found the device gone; the values
// are the logger's own pipe numbers.
enum class LinkPipe : std::uint8_t { Cmd = 1, Data = 2, Obd = 3 };

// Cause code of a recording write that failed because the disk is full; any
// other non-zero cause is another file error.
inline constexpr std::uint32_t kCauseDiskFull = 13;

// One (PID, item) byte pair of the OBD data block.
struct ObdPidItem {
    std::uint8_t pid = 0;
    std::uint8_t item = 0;
};
inline constexpr std::size_t kObdDataBlockPairs = 8;
using ObdDataBlock = std::span<const ObdPidItem, kObdDataBlockPairs>;

// What worker threads and dialogs tell the user-interface side. Workers never
// change the window's state themselves: they raise one of these events, and the
// receiver's handler runs on the user-interface thread (MarshalledEvents carries
// each event there).
//
// Posted events are queued and return at once; they may be raised on any thread
// and are handled in the order they were raised. Their values and texts are
// copied: a text is valid during the handler's call, which copies what it keeps.
// An event that only hands something over is posted, so no worker waits for the
// user-interface thread to be free.
//
// Blocking events make the raising thread wait until the handler has run (at
// once when raised on the user-interface thread): the raiser needs the handler
// done before it goes on (the fill keeps its points stable meanwhile). Whatever
// they point into is the sender's buffer and is valid only during the call. A
// handler of a blocking event must never wait for the thread that raised it; the
// user-interface thread keeps serving blocking events whenever it waits for a
// worker (NotificationDispatcher::waitServing).
//
// Every handler does nothing by default, so a receiver overrides only the events
// it handles.
class WorkerEvents {
public:
    virtual ~WorkerEvents() = default;

    // --- Posted -----------------------------------------------------------------
    // A transfer on `pipe` found the device gone (DeviceLink's connection-loss
    // check, once per pipe until it is opened again; any thread).
    virtual void connectionLost(LinkPipe) {}
    // The OBD link thread's events, in the order it raised them: text received on
    // the OBD pipe, for the panel's log; the interface's prompt (it is ready for
    // the next command); one complete response line, for the response parser,
    // with `echo` set when it repeats the request on the wire (checked by the
    // link thread while that request was the one waiting); no answer in time;
    // and, last of all, the thread has ended.
    virtual void obdRawText(std::string_view) {}
    virtual void obdPrompt() {}
    virtual void obdLine(std::string_view /*line*/, bool /*echo*/) {}
    virtual void obdTimeout() {}
    virtual void obdLinkEnded() {}
    // The shown file changed (open, close, save): the title follows.
    virtual void titleChanged() {}
    // The recording thread's write failed with `cause` (kCauseDiskFull or another
    // file error); it writes nothing more.
    virtual void recordWriteFailed(std::uint32_t) {}
    // Some device arrived or left (the USB backend's watch); the receiver looks
    // for the logger again.
    virtual void deviceChanged() {}
    // A live fill in the trigger mode "Egyszeri" caught its edge (the fill
    // thread, after publishing that picture): the receiver stops the acquisition.
    virtual void singleShotCaught() {}

    // --- Blocking ---------------------------------------------------------------
    // The OBD control panel's 8 (PID, item) pairs (user-interface thread).
    virtual void obdDataBlock(ObdDataBlock) {}
    // The display fill thread finished a fill of `pointCount` points per channel;
    // raised while it holds the fill lock, so the points are stable meanwhile.
    virtual void fillDone(std::uint32_t) {}
    // The graph's layout changed (OBD row count): the background is redrawn.
    virtual void layoutChanged() {}
};

}  // namespace kvx
