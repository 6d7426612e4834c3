/*
 * Owns the read and write handles of the logger's three pipes and carries raw bytes between the
 * program and the USB backend. openPipes() opens all the pipes or none, and transfers then load
 * the handle they need from atomics, so several threads can use the link. When a transfer reports
 * the device gone, its pipe's handles are taken out of use and set aside, and one connectionLost
 * event is sent if an event receiver was given. The handles set aside are closed by the next
 * closePipes(), which openPipes() and the destructor also call.
 */
#include "device/DeviceLink.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/Prompts.h"
#include "platform/WorkerEvents.h"

namespace kvx {
namespace {

constexpr UsbBackend::DeviceId kLogger{logger::kVendorId, logger::kProductId};
// Short, so that a thread polling for data gets control back soon even when the logger sends
// nothing.
constexpr std::uint32_t kDataReadTimeoutMs = 20;
// Slows down a caller that keeps reading without a connection, which would otherwise spin at full
// speed.
constexpr auto kNotConnectedSleep = std::chrono::milliseconds(10);

constexpr std::string_view kCmdPipeOpenFailed = "Nem sikerült csatlakozni az eszközhöz. (CMD Pipe)";
constexpr std::string_view kDataPipeOpenFailed = "Nem sikerült csatlakozni az eszközhöz. (Data Pipe)";
constexpr std::string_view kObdPipeOpenFailed = "Nem sikerült csatlakozni az eszközhöz. (OBD Pipe)";

}  // namespace

DeviceLink::DeviceLink(UsbBackend& backend, Prompts& prompts, WorkerEvents* events)
    : mBackend(backend), mPrompts(prompts), mEvents(events) {
    // The result is kept for the object's lifetime: if loading fails, detectDevice() reports no
    // device and openPipe() opens nothing.
    mLibraryLoaded = mBackend.load();
    if (!mLibraryLoaded) {
        const std::string_view error = mBackend.loadError();
        mPrompts.message(error.empty() ? "Error loading " + std::string(mBackend.libraryName()) : std::string(error));
    }
    detectDevice();
}

DeviceLink::~DeviceLink() {
    // Must come first: the callback holds a pointer to this object and must not outlive it.
    stopDeviceChangeNotifications();
    closePipes();
}

bool DeviceLink::detectDevice() {
    const bool present = mLibraryLoaded && mBackend.detect(kLogger);
    mDevicePresent.store(present);
    return present;
}

// Tries both directions even if the first fails, and may leave one handle open on failure.
// openPipes() cleans that up through closePipes().
bool DeviceLink::openPipe(logger::Pipe p) {
    PipeHandles& handles = pipe(p);
    if (mLibraryLoaded) {
        const std::uint8_t endpoint = logger::endpointNumber(p);
        handles.write.store(mBackend.open(kLogger, endpoint, UsbBackend::Direction::Write));
        handles.read.store(mBackend.open(kLogger, endpoint, UsbBackend::Direction::Read));
    }
    return handles.write.load() != kInvalidHandle && handles.read.load() != kInvalidHandle;
}

int DeviceLink::openPipes() {
    struct Step {
        logger::Pipe pipe;
        std::string_view failureText;
        OpenResult failure;
    };
    // Pipes are opened in this order and the first failure ends the attempt, so its text and code
    // name the pipe that failed.
    static constexpr Step kSteps[] = {
        {logger::Pipe::Cmd, kCmdPipeOpenFailed, kCmdPipeFailed},
        {logger::Pipe::Data, kDataPipeOpenFailed, kDataPipeFailed},
        {logger::Pipe::Obd, kObdPipeOpenFailed, kObdPipeFailed},
    };
    // Handles left from an earlier connect are closed first, so none leaks.
    closePipes();
    for (const Step& step : kSteps) {
        if (!openPipe(step.pipe)) {
            // The pipes opened so far are closed again: a failed open leaves nothing open.
            closePipes();
            mPrompts.message(step.failureText);
            return step.failure;
        }
    }
    // Set only after the last pipe is open, since readOn() takes this flag as permission to read.
    mConnected.store(true);
    return kOpened;
}

void DeviceLink::closeNow(std::atomic<Handle>& h) {
    // The exchange hands the old value to one caller only, so a handle is not closed twice if two
    // threads get here together.
    const Handle old = h.exchange(kInvalidHandle);
    if (old != kInvalidHandle) mBackend.close(old);
}

int DeviceLink::closePipes() {
    // Cleared before the handles go, so that reads starting from now on return early.
    mConnected.store(false);
    for (PipeHandles& handles : mPipes) {
        closeNow(handles.write);
        closeNow(handles.read);
    }
    // The list is swapped out under the lock and closed after it, so a thread in retire() does not
    // wait for the backend.
    std::vector<Handle> retired;
    {
        std::lock_guard lock(mRetiredMutex);
        retired.swap(mRetired);
    }
    for (Handle h : retired) mBackend.close(h);
    return 0;
}

// Sets a handle aside instead of closing it, because another thread may still be inside a transfer
// on it.
void DeviceLink::retire(Handle h) {
    if (h == kInvalidHandle) return;
    std::lock_guard lock(mRetiredMutex);
    mRetired.push_back(h);
}

void DeviceLink::checkConnectionLoss(logger::Pipe p, const UsbBackend::Transfer& result) {
    if (!result.deviceGone) return;  // a time-out or stall: only the operation's result tells
    // The flag covers the whole link: losing one pipe stops readOn() on the others too, though
    // their handles stay in place until closePipes().
    mConnected.store(false);
    PipeHandles& handles = pipe(p);
    Handle write = kInvalidHandle;
    Handle read = kInvalidHandle;
    {
        // One step for both handles: two failing operations on the pipe cannot
        // each take one of them and both report the loss.
        std::lock_guard lock(mLossMutex);
        write = handles.write.exchange(kInvalidHandle);
        read = handles.read.exchange(kInvalidHandle);
    }
    // If a read and a write fail together, the first thread takes both handles and the second
    // finds two invalid ones, so the loss is reported once.
    if (write == kInvalidHandle && read == kInvalidHandle) return;  // another thread got here first
    retire(write);
    retire(read);
    // The cast goes by number, so LinkPipe has to give the pipes the same values as logger::Pipe.
    // The event is sent after the lock is released.
    if (mEvents != nullptr) mEvents->connectionLost(static_cast<LinkPipe>(p));
}

// Sends the command, then waits for the reply on the same pipe. It depends on the two handles, not
// on mConnected, and the returned length never exceeds the reply buffer.
DeviceLink::Transaction DeviceLink::transact(std::span<const std::uint8_t> command, std::span<std::uint8_t> reply,
                                             std::uint32_t sendTimeoutMs, std::uint32_t receiveTimeoutMs) {
    PipeHandles& cmd = pipe(logger::Pipe::Cmd);
    const Handle write = cmd.write.load();
    const Handle read = cmd.read.load();
    if (write == kInvalidHandle || read == kInvalidHandle) return {kNotOpen, 0};

    const auto expected = static_cast<std::uint32_t>(reply.size());
    const UsbBackend::Transfer sent =
        mBackend.write(write, command.data(), static_cast<std::uint32_t>(command.size()), sendTimeoutMs);
    if (!sent.ok) {
        checkConnectionLoss(logger::Pipe::Cmd, sent);
        return {kWriteFailed, 0};
    }
    const UsbBackend::Transfer received = mBackend.read(read, reply.data(), expected, receiveTimeoutMs);
    // Never believe a count larger than what was asked for.
    const std::uint32_t length = received.bytes < expected ? received.bytes : expected;
    if (!received.ok) {
        checkConnectionLoss(logger::Pipe::Cmd, received);
        return {kReadFailed, length};
    }
    if (received.bytes > expected) return {kNotOpen, length};
    // With 3 bytes expected, 2 received give kShortReply with length 2; the caller's buffer then
    // holds only a partial reply.
    return {received.bytes == expected ? kComplete : kShortReply, length};
}

int DeviceLink::writeOn(logger::Pipe p, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) {
    const Handle h = pipe(p).write.load();
    if (h == kInvalidHandle) return 0;
    const UsbBackend::Transfer sent = mBackend.write(h, data, length, timeoutMs);
    if (!sent.ok) {
        checkConnectionLoss(p, sent);
        return 0;
    }
    return 1;
}

// Zero can mean not connected, a failed transfer or simply no data, so a caller cannot tell a
// time-out from a loss here; the loss is reported through the event.
std::uint32_t DeviceLink::readOn(logger::Pipe p, std::uint8_t* buffer, std::uint32_t length,
                                 std::uint32_t timeoutMs) {
    if (!mConnected.load()) {
        std::this_thread::sleep_for(kNotConnectedSleep);
        return 0;
    }
    const Handle h = pipe(p).read.load();
    // Needed despite the flag check above, as another thread can take the handle away between the
    // two.
    if (h == kInvalidHandle) return 0;
    const UsbBackend::Transfer received = mBackend.read(h, buffer, length, timeoutMs);
    if (!received.ok) {
        checkConnectionLoss(p, received);
        return 0;
    }
    return received.bytes < length ? received.bytes : length;
}

int DeviceLink::writeCmd(const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) {
    return writeOn(logger::Pipe::Cmd, data, length, timeoutMs);
}

std::uint32_t DeviceLink::readData(std::uint8_t* buffer, std::uint32_t length) {
    return readOn(logger::Pipe::Data, buffer, length, kDataReadTimeoutMs);
}

int DeviceLink::writeObd(const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) {
    return writeOn(logger::Pipe::Obd, data, length, timeoutMs);
}

std::uint32_t DeviceLink::readObd(std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) {
    return readOn(logger::Pipe::Obd, buffer, length, timeoutMs);
}

std::uint32_t DeviceLink::libraryVersion() const { return mBackend.libraryVersion(); }

std::string_view DeviceLink::libraryName() const { return mBackend.libraryName(); }

void DeviceLink::startDeviceChangeNotifications() {
    mBackend.setDeviceChangeCallback([this] {
        if (mEvents != nullptr) mEvents->deviceChanged();
    });
}

// An empty function replaces the callback.
void DeviceLink::stopDeviceChangeNotifications() { mBackend.setDeviceChangeCallback({}); }

// Returns a snapshot: the handle may be retired or closed by another thread right afterwards.
DeviceLink::Handle DeviceLink::handle(logger::Pipe p, UsbBackend::Direction direction) const {
    const PipeHandles& handles = pipe(p);
    return direction == UsbBackend::Direction::Write ? handles.write.load() : handles.read.load();
}

}  // namespace kvx
