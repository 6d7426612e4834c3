#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "device/UsbBackend.h"

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace kvx {

// The UsbBackend of real loggers, on libusb-1.0.
//
// The logger is found by the vendor and product id of its device descriptor.
// Opening a pipe opens the device (once, shared by all six pipe handles) and
// claims interface 0; a pipe handle names one bulk endpoint in one direction,
// OUT for writing, IN for reading. LIBUSB_ERROR_NO_DEVICE, and any use of a
// handle that is not open, is reported as the device being gone.
//
// Thread safety: every operation may be called from any thread. A pipe holds a
// shared reference to its open device, so closing a handle while another thread
// is inside a transfer on it leaves that transfer's device open until it returns.
// Handle values are never reused.
//
// While a device-change callback is set, libusb hotplug events (any device,
// arrival or removal) call it, from a small event thread of this backend.
class LibusbBackend final : public UsbBackend {
public:
    LibusbBackend();
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    bool load() override;
    std::string_view loadError() const override { return mLoadError; }
    std::uint32_t libraryVersion() const override;
    std::string_view libraryName() const override { return "libusb"; }

    bool detect(DeviceId device) override;

    Handle open(DeviceId device, std::uint8_t endpoint, Direction direction) override;
    Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) override;
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override;
    void close(Handle handle) override;

    void setDeviceChangeCallback(std::function<void()> callback) override;

    // Runs the device-change callback; libusb's hotplug events call it.
    void deviceChanged();

private:
    struct OpenDevice;
    struct Pipe {
        std::shared_ptr<OpenDevice> device;
        std::uint8_t endpoint = 0;  // address, bit 7 set for IN
        Direction direction = Direction::Write;
    };

    std::shared_ptr<OpenDevice> openDevice(DeviceId id);  // mMutex held
    bool pipeOf(Handle handle, Direction direction, Pipe& pipe);
    Transfer transfer(Handle handle, Direction direction, std::uint8_t* data, std::uint32_t length,
                      std::uint32_t timeoutMs);
    void startEvents();
    void stopEvents();

    libusb_context* mContext = nullptr;
    std::string mLoadError;

    std::mutex mMutex;  // guards mPipes, mNextHandle, mDevice
    std::map<Handle, Pipe> mPipes;
    Handle mNextHandle = 1;
    std::weak_ptr<OpenDevice> mDevice;  // the device the open pipes share

    std::mutex mCallbackMutex;  // guards mCallback (held while it runs)
    std::function<void()> mCallback;

    std::mutex mEventMutex;  // guards mHotplugHandle, mHotplugRegistered, mEventThread
    int mHotplugHandle = 0;
    bool mHotplugRegistered = false;
    std::thread mEventThread;
    std::atomic<bool> mEventsRunning{false};
};

}  // namespace kvx
