/*
 * Turns pipe handles into libusb bulk transfers on one claimed device. load() has to succeed
 * first, since detect() and open() give up without a context. open() finds or reuses the device,
 * checks the endpoint and files a pipe under a new number; read() and write() look that number up,
 * copy the pipe and run the transfer without the lock. The pipes own the device through shared
 * pointers, while the backend keeps only a weak one, so the last owner to go closes it. Hotplug
 * events take a separate path, through an event thread that runs only while a callback is set.
 */
#include "device/LibusbBackend.h"

#include <libusb.h>

#include "device/LoggerContract.h"

namespace kvx {

// One opened logger, shared by the pipe handles on it. The interface is released
// and the device closed when the last pipe (or transfer) lets go of it.
struct LibusbBackend::OpenDevice {
    libusb_device* device = nullptr;
    libusb_device_handle* handle = nullptr;
    std::atomic<bool> gone{false};  // a transfer found the device unplugged

    // Takes its own reference because openDevice() drops the list's references right after; the
    // handle passed in must already have the interface claimed, as the destructor releases it.
    OpenDevice(libusb_device* d, libusb_device_handle* h) : device(libusb_ref_device(d)), handle(h) {}
    ~OpenDevice() {
        libusb_release_interface(handle, logger::kInterfaceNumber);
        libusb_close(handle);
        libusb_unref_device(device);
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
};

namespace {

// libusb reads a time-out of 0 as "wait for ever"; callers mean "do not wait".
unsigned int libusbTimeout(std::uint32_t timeoutMs) { return timeoutMs == 0 ? 1u : timeoutMs; }

// A device whose descriptor cannot be read counts as no match, so the search goes on to the next
// one.
bool isDevice(libusb_device* device, UsbBackend::DeviceId id) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return false;
    return descriptor.idVendor == id.vendorId && descriptor.idProduct == id.productId;
}

// Bulk endpoint numbers are 1..15; 0 is the control endpoint.
constexpr std::uint8_t kMaxEndpoint = 15;

// Whether the active configuration's interface 0 has the endpoint address.
bool hasEndpoint(libusb_device* device, std::uint8_t address) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS) return false;
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& interface = config->interface[i];
        for (int a = 0; a < interface.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            // Compares the number in the descriptor, not the index i; every alternate setting of
            // that interface is searched.
            if (setting.bInterfaceNumber != logger::kInterfaceNumber) continue;
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
                // The address includes the direction bit, so 0x02 and 0x82 are different
                // endpoints, and one that is not bulk does not count.
                if (endpoint.bEndpointAddress == address &&
                    (endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK) {
                    found = true;
                    break;
                }
            }
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

// `self` is the backend pointer given at registration. A return value other than 0 would make
// libusb drop the registration.
int LIBUSB_CALL onHotplug(libusb_context*, libusb_device*, libusb_hotplug_event, void* self) {
    static_cast<LibusbBackend*>(self)->deviceChanged();
    return 0;  // stay registered
}

}  // namespace

LibusbBackend::LibusbBackend() = default;

LibusbBackend::~LibusbBackend() {
    // The event thread uses both the context and this object, so it is joined before either goes
    // away.
    setDeviceChangeCallback({});
    {
        std::lock_guard lock(mMutex);
        mPipes.clear();
    }
    // Comes after the pipes are cleared, because devices have to be closed before their context is
    // destroyed.
    if (mContext) libusb_exit(mContext);
}

// Repeated calls after a success do nothing; after a failure the context stays null, so a later
// call tries again.
bool LibusbBackend::load() {
    if (mContext) return true;
    if (libusb_init(&mContext) != LIBUSB_SUCCESS) {
        mContext = nullptr;
        mLoadError = "Error loading libusb-1.0";
        return false;
    }
    mLoadError.clear();
    return true;
}

std::uint32_t LibusbBackend::libraryVersion() const {
    const libusb_version* v = libusb_get_version();
    // The fourth number is libusb's build number; it is shown only when it fits its byte.
    const std::uint32_t nano = v->nano <= 0xFF ? v->nano : 0;
    // Numbers 1, 2, 3 and build 4 give 0x01020304; with build 300 the last byte is 0.
    return std::uint32_t{v->major} << 24 | std::uint32_t{v->minor & 0xFFu} << 16 |
           std::uint32_t{v->micro & 0xFFu} << 8 | nano;
}

bool LibusbBackend::detect(DeviceId id) {
    if (!mContext) return false;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    bool found = false;
    for (ssize_t i = 0; i < count && !found; ++i) found = isDevice(list[i], id);
    // A negative count is an error code and leaves no list to free. The 1 also drops the list's
    // reference on each device.
    if (count >= 0) libusb_free_device_list(list, 1);
    return found;
}

std::shared_ptr<LibusbBackend::OpenDevice> LibusbBackend::openDevice(DeviceId id) {
    // A device marked gone is not reused even while old pipes still hold it, so opening after a
    // replug searches afresh.
    if (auto current = mDevice.lock(); current && !current->gone.load()) return current;

    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(mContext, &list);
    std::shared_ptr<OpenDevice> opened;
    for (ssize_t i = 0; i < count && !opened; ++i) {
        if (!isDevice(list[i], id)) continue;
        libusb_device_handle* handle = nullptr;
        // A matching device that cannot be opened or claimed is skipped, so a second one with the
        // same ids still gets its chance.
        if (libusb_open(list[i], &handle) != LIBUSB_SUCCESS) continue;
        if (libusb_claim_interface(handle, logger::kInterfaceNumber) != LIBUSB_SUCCESS) {
            libusb_close(handle);
            continue;
        }
        opened = std::make_shared<OpenDevice>(list[i], handle);
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    // Only a weak reference is kept; the caller's pointer is what holds the device open.
    if (opened) mDevice = opened;
    return opened;
}

UsbBackend::Handle LibusbBackend::open(DeviceId id, std::uint8_t endpoint, Direction direction) {
    if (!mContext || endpoint == 0 || endpoint > kMaxEndpoint) return kInvalidHandle;
    // Endpoint 2 becomes 0x82 for reading and stays 0x02 for writing.
    const auto address = static_cast<std::uint8_t>(direction == Direction::Read ? (0x80 | endpoint) : endpoint);

    std::lock_guard lock(mMutex);
    std::shared_ptr<OpenDevice> device = openDevice(id);
    // If the endpoint is missing and no other pipe shares the device, returning here closes it
    // again.
    if (!device || !hasEndpoint(device->device, address)) return kInvalidHandle;
    const Handle handle = mNextHandle++;
    mPipes.emplace(handle, Pipe{std::move(device), address, direction});
    return handle;
}

// Hands out a copy, whose shared pointer keeps the device open after the lock is released; a slow
// transfer therefore does not block the other pipes.
bool LibusbBackend::pipeOf(Handle handle, Direction direction, Pipe& pipe) {
    std::lock_guard lock(mMutex);
    const auto it = mPipes.find(handle);
    if (it == mPipes.end() || it->second.direction != direction) return false;
    pipe = it->second;
    return true;
}

UsbBackend::Transfer LibusbBackend::transfer(Handle handle, Direction direction, std::uint8_t* data,
                                             std::uint32_t length, std::uint32_t timeoutMs) {
    Pipe pipe;
    // A handle that is not open (closed, never opened, or of the other direction)
    // is the invalid-handle case: the same as a vanished device.
    if (!pipeOf(handle, direction, pipe)) return {false, 0, true};

    int actual = 0;
    const int rc = libusb_bulk_transfer(pipe.device->handle, pipe.endpoint, data, static_cast<int>(length), &actual,
                                        libusbTimeout(timeoutMs));
    const auto moved = static_cast<std::uint32_t>(actual > 0 ? actual : 0);
    switch (rc) {
    case LIBUSB_SUCCESS:
        // A write is complete only when every byte went out.
        return {direction == Direction::Read || moved == length, moved, false};
    // A 64-byte read that got 10 bytes in time returns ok with 10; one that got none returns not
    // ok, but the device is not reported gone. A timed-out write fails even if part of it went
    // out.
    case LIBUSB_ERROR_TIMEOUT:
        // Bytes that arrived before the time-out are the reader's, not lost.
        return {direction == Direction::Read && moved > 0, moved, false};
    case LIBUSB_ERROR_NO_DEVICE:
        pipe.device->gone.store(true);
        return {false, moved, true};
    // A stalled endpoint refuses further transfers until the halt is cleared. This transfer still
    // fails and is not repeated here; the next one can work.
    case LIBUSB_ERROR_PIPE:
        libusb_clear_halt(pipe.device->handle, pipe.endpoint);
        return {false, moved, false};
    default:
        return {false, moved, false};
    }
}

UsbBackend::Transfer LibusbBackend::write(Handle handle, const std::uint8_t* data, std::uint32_t length,
                                          std::uint32_t timeoutMs) {
    // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
    return transfer(handle, Direction::Write, const_cast<std::uint8_t*>(data), length, timeoutMs);
}

UsbBackend::Transfer LibusbBackend::read(Handle handle, std::uint8_t* buffer, std::uint32_t length,
                                         std::uint32_t timeoutMs) {
    return transfer(handle, Direction::Read, buffer, length, timeoutMs);
}

void LibusbBackend::close(Handle handle) {
    // Declared before the lock so that it is destroyed after it. An unknown handle is ignored.
    std::shared_ptr<OpenDevice> last;  // released outside the lock
    std::lock_guard lock(mMutex);
    const auto it = mPipes.find(handle);
    if (it == mPipes.end()) return;
    last = std::move(it->second.device);
    mPipes.erase(it);
}

void LibusbBackend::deviceChanged() {
    // Holding the lock during the call means a replaced callback is no longer running once
    // setDeviceChangeCallback() returns. The callback must not call that function itself, as this
    // mutex is not recursive.
    std::lock_guard lock(mCallbackMutex);
    if (mCallback) mCallback();
}

void LibusbBackend::setDeviceChangeCallback(std::function<void()> callback) {
    // Read before the move, which leaves `callback` in an unspecified state.
    const bool on = static_cast<bool>(callback);
    {
        std::lock_guard lock(mCallbackMutex);
        mCallback = std::move(callback);
    }
    // The callback lock is released by now: stopEvents() joins the event thread, which may be
    // waiting for that lock in deviceChanged().
    if (on)
        startEvents();
    else
        stopEvents();
}

void LibusbBackend::startEvents() {
    std::lock_guard lock(mEventMutex);
    // When already registered, a new callback simply takes over from the old one. Without hotplug
    // support no thread starts and no events arrive.
    if (!mContext || mHotplugRegistered || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) return;
    libusb_hotplug_callback_handle handle = 0;
    const int rc = libusb_hotplug_register_callback(
        mContext, static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        LIBUSB_HOTPLUG_MATCH_ANY, &onHotplug, this, &handle);
    if (rc != LIBUSB_SUCCESS) return;
    mHotplugHandle = handle;
    mHotplugRegistered = true;
    // Set before the thread starts, or its loop could end at once.
    mEventsRunning.store(true);
    mEventThread = std::thread([this] {
        while (mEventsRunning.load()) {
            // Waits at most 200 ms at a time, so the flag is checked again even when no event
            // comes.
            timeval tv{0, 200'000};
            libusb_handle_events_timeout_completed(mContext, &tv, nullptr);
        }
    });
}

void LibusbBackend::stopEvents() {
    std::lock_guard lock(mEventMutex);
    if (!mHotplugRegistered) return;
    // Cleared before the interrupt, so that the woken thread sees false and leaves its loop
    // instead of waiting again.
    mEventsRunning.store(false);
    libusb_hotplug_deregister_callback(mContext, mHotplugHandle);
    libusb_interrupt_event_handler(mContext);
    if (mEventThread.joinable()) mEventThread.join();
    mHotplugRegistered = false;
}

}  // namespace kvx
