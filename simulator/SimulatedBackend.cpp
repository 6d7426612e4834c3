/*
 * Turns the pipe calls of a USB host into calls on a shared simulated logger. open() hands out a
 * slot of a fixed table stamped with the logger's plug generation; read() and write() look the
 * slot up, compare the stamp with the current generation and pass the request on, and transferOf()
 * converts the outcome. The table and the change callback share one mutex, which is released
 * before a transfer or the callback runs, so a blocked read does not keep other handles from being
 * opened or closed.
 */
#include "simulator/SimulatedBackend.h"

#include <utility>

#include "device/LoggerContract.h"

namespace kvx::sim {

namespace lg = logger;

namespace {

// The simulated logger has the CMD, DATA and OBD endpoints only.
bool isLoggerEndpoint(std::uint8_t endpoint) {
    // Relies on the endpoint numbers of the three pipes being consecutive.
    return endpoint >= lg::endpointNumber(lg::Pipe::Cmd) && endpoint <= lg::endpointNumber(lg::Pipe::Obd);
}

}  // namespace

SimulatedBackend::SimulatedBackend(std::shared_ptr<SimulatedLogger> logger) : mLogger(std::move(logger)) {
    mListenerId = mLogger->addDeviceChangeListener([this] {
        std::function<void()> callback;
        {
            // The callback is copied under the lock and called outside it, so it may itself open
            // or close handles here.
            std::lock_guard lock(mMutex);
            callback = mCallback;
        }
        if (callback) callback();
    });
}

std::unique_ptr<SimulatedBackend> SimulatedBackend::create(const std::string& scenarioFile, std::string& error) {
    error.clear();
    if (scenarioFile.empty()) return std::make_unique<SimulatedBackend>();
    ScenarioParse parsed = loadScenarioFile(scenarioFile);
    if (!parsed.ok) {
        error = parsed.error;
        return nullptr;
    }
    return std::make_unique<SimulatedBackend>(std::make_shared<SimulatedLogger>(std::move(parsed.scenario)));
}

// The logger is shared and can outlive this object, while the listener holds a raw this.
SimulatedBackend::~SimulatedBackend() { mLogger->removeDeviceChangeListener(mListenerId); }

bool SimulatedBackend::detect(DeviceId device) {
    return mLogger->isPlugged() && device.vendorId == lg::kVendorId && device.productId == lg::kProductId;
}

UsbBackend::Handle SimulatedBackend::open(DeviceId device, std::uint8_t endpoint, Direction direction) {
    if (!isLoggerEndpoint(endpoint) || !detect(device)) return kInvalidHandle;
    const std::uint64_t generation = mLogger->plugGeneration();
    std::lock_guard lock(mMutex);
    // A handle is the slot index plus one, so slot 0 becomes handle 1; with all 32 slots in use
    // open() fails.
    for (std::size_t i = 0; i < mPipes.size(); ++i) {
        if (mPipes[i].used) continue;
        mPipes[i] = {true, endpoint, direction, generation};
        return static_cast<Handle>(i + 1);
    }
    return kInvalidHandle;
}

// Fills pipe even when it returns false: callers read pipe.used to tell a closed or out-of-range
// handle (reported as device gone) from an open one of the other direction (a plain failure).
bool SimulatedBackend::lookup(Handle handle, Direction direction, OpenPipe& pipe) const {
    pipe = OpenPipe{};
    if (handle < 1 || handle > static_cast<Handle>(kMaxHandles)) return false;
    std::lock_guard lock(mMutex);
    pipe = mPipes[static_cast<std::size_t>(handle - 1)];
    return pipe.used && pipe.direction == direction;
}

UsbBackend::Transfer SimulatedBackend::transferOf(const HostResult& result) {
    Transfer t;
    // Bytes that arrived before a time-out are the reader's, as libusb reports them.
    const bool partial = result.status == HostResult::Status::Timeout && result.bytes > 0;
    // A time-out with 1000 bytes becomes ok with 1000; one with none becomes a failure with 0.
    t.ok = result.ok() || partial;
    t.bytes = t.ok ? result.bytes : 0;
    t.deviceGone = result.status == HostResult::Status::DeviceGone;
    return t;
}

UsbBackend::Transfer SimulatedBackend::write(Handle handle, const std::uint8_t* data, std::uint32_t length,
                                             std::uint32_t timeoutMs) {
    OpenPipe pipe;
    // A handle that is not open is the invalid-handle case, like a vanished device.
    if (!lookup(handle, Direction::Write, pipe)) return Transfer{false, 0, !pipe.used};
    if (pipe.generation != mLogger->plugGeneration()) return Transfer{false, 0, true};
    return transferOf(mLogger->hostWrite(pipe.endpoint, data, length, timeoutMs));
}

UsbBackend::Transfer SimulatedBackend::read(Handle handle, std::uint8_t* buffer, std::uint32_t length,
                                            std::uint32_t timeoutMs) {
    OpenPipe pipe;
    // A handle that is not open is the invalid-handle case, like a vanished device.
    if (!lookup(handle, Direction::Read, pipe)) return Transfer{false, 0, !pipe.used};
    if (pipe.generation != mLogger->plugGeneration()) return Transfer{false, 0, true};
    return transferOf(mLogger->hostRead(pipe.endpoint, buffer, length, timeoutMs));
}

void SimulatedBackend::close(Handle handle) {
    if (handle < 1 || handle > static_cast<Handle>(kMaxHandles)) return;
    std::lock_guard lock(mMutex);
    // The slot is free for the next open() at once, so the same number may then stand for another
    // pipe.
    mPipes[static_cast<std::size_t>(handle - 1)] = OpenPipe{};
}

void SimulatedBackend::setDeviceChangeCallback(std::function<void()> callback) {
    std::lock_guard lock(mMutex);
    mCallback = std::move(callback);
}

}  // namespace kvx::sim
