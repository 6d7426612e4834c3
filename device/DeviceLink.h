#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "device/LoggerContract.h"
#include "device/UsbBackend.h"

namespace kvx {

class Prompts;
class WorkerEvents;

// The program's link to the logger: the USB library behind a `UsbBackend`, the
// three pipes (CMD, DATA, OBD; a write and a read handle each) and the few pipe
// operations the command protocol, the reader thread and the OBD link use.
//
// A failed operation whose cause is a vanished device clears the connected flag,
// takes that pipe's two handles out of use and raises the connection-lost event
// with the pipe, once per pipe. The backend handles themselves are closed later, by
// closePipes(), so a concurrent operation on another thread that already picked a
// handle up still calls the backend with a handle that is open (and gets the
// device-gone result), never with a closed or reused one.
//
// The link holds no record buffers: a caller hands its command bytes in and gets
// the reply in a buffer of its own.
class DeviceLink {
public:
    using Handle = UsbBackend::Handle;
    static constexpr Handle kInvalidHandle = UsbBackend::kInvalidHandle;

    // Result codes of transact().
    enum TransactResult : int {
        kNotOpen = 0,       // a CMD handle is not open (or the reply was longer than asked); nothing sent
        kComplete = 1,      // sent, and exactly the expected reply length received
        kShortReply = 2,    // sent, fewer reply bytes than expected received
        kWriteFailed = 3,
        kReadFailed = 4,
    };
    // What one transaction brought back.
    struct Transaction {
        TransactResult result = kNotOpen;
        std::uint32_t replyLength = 0;  // bytes received into the reply buffer, never more than its size
    };

    // Result codes of openPipes(): 0 or the number of the pipe that failed.
    enum OpenResult : int { kOpened = 0, kCmdPipeFailed = 1, kDataPipeFailed = 2, kObdPipeFailed = 3 };

    // Loads the library (a message box when it is missing) and detects the logger.
    // `events` receives connection losses and device changes (may be null: nothing is raised).
    DeviceLink(UsbBackend& backend, Prompts& prompts, WorkerEvents* events = nullptr);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    bool isLibraryLoaded() const { return mLibraryLoaded; }
    // Looks for the logger by its vendor and product id; stores and returns the result.
    bool detectDevice();
    // 0 on success, else the pipe that failed (its message has been shown).
    int openPipes();
    // Closes every open handle, clears the connected flag; returns 0.
    int closePipes();

    bool isConnected() const { return mConnected.load(); }
    bool isDevicePresent() const { return mDevicePresent.load(); }

    // CMD pipe: writes `command`, then reads up to `reply.size()` bytes into `reply`
    // (the expected reply length is the buffer's size).
    Transaction transact(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply,
                         std::uint32_t sendTimeoutMs, std::uint32_t receiveTimeoutMs);
    // 1 on success, 0 on failure or when the CMD pipe is not open.
    int writeCmd(const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs);
    // Reader thread: sleeps 10 ms and returns 0 when not connected; otherwise reads
    // with a 20 ms time-out and returns the bytes received (0 on failure).
    std::uint32_t readData(std::uint8_t* buffer, std::uint32_t length);
    // As writeCmd, on the OBD pipe.
    int writeObd(const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs);
    // As readData, on the OBD pipe with the caller's time-out.
    std::uint32_t readObd(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs);

    // The library version, four bytes most significant first, and its name ("libusb").
    std::uint32_t libraryVersion() const;
    std::string_view libraryName() const;

    // Raises deviceChanged whenever some USB device arrives or leaves.
    void startDeviceChangeNotifications();
    void stopDeviceChangeNotifications();

    // The write (0) or read (1) handle of a pipe, for tests and diagnostics.
    Handle handle(logger::Pipe pipe, UsbBackend::Direction direction) const;

private:
    struct PipeHandles {
        std::atomic<Handle> write{kInvalidHandle};
        std::atomic<Handle> read{kInvalidHandle};
    };

    PipeHandles& pipe(logger::Pipe p) { return mPipes[static_cast<std::size_t>(p) - 1]; }
    const PipeHandles& pipe(logger::Pipe p) const { return mPipes[static_cast<std::size_t>(p) - 1]; }
    bool openPipe(logger::Pipe p);
    int writeOn(logger::Pipe p, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs);
    std::uint32_t readOn(logger::Pipe p, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs);
    void checkConnectionLoss(logger::Pipe p, const UsbBackend::Transfer& result);
    void retire(Handle h);
    void closeNow(std::atomic<Handle>& h);

    UsbBackend& mBackend;
    Prompts& mPrompts;
    WorkerEvents* const mEvents;
    std::mutex mLossMutex;  // guards the take-over of a pipe's two handles in checkConnectionLoss
    bool mLibraryLoaded = false;

    std::array<PipeHandles, 3> mPipes;  // CMD, DATA, OBD
    std::atomic<bool> mConnected{false};
    std::atomic<bool> mDevicePresent{false};

    std::mutex mRetiredMutex;      // guards mRetired
    std::vector<Handle> mRetired;  // taken out of use by a connection loss, closed by closePipes()
};

}  // namespace kvx
