#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kvx {

// The pipe operations the program relies on from a USB library. There are two
// implementations: the libusb one for real loggers and the simulated logger.
// Nothing above this interface can tell them apart.
class UsbBackend {
public:
    using Handle = std::intptr_t;
    static constexpr Handle kInvalidHandle = -1;
    enum class Direction { Write = 0, Read = 1 };

    struct Transfer {
        bool ok = false;               // the operation succeeded
        std::uint32_t bytes = 0;       // bytes actually moved (may be short on a read)
        bool deviceGone = false;       // failed because the device or handle is gone
    };

    virtual ~UsbBackend() = default;

    // Binds the library. False when it is missing; `loadError()` then holds the message.
    virtual bool load() = 0;
    virtual std::string_view loadError() const = 0;
    // The library version as four bytes, most significant first.
    virtual std::uint32_t libraryVersion() const = 0;
    // Human name of the library, for messages ("libusb").
    virtual std::string_view libraryName() const = 0;

    // A device by the numbers of its device descriptor.
    struct DeviceId {
        std::uint16_t vendorId = 0;
        std::uint16_t productId = 0;
    };

    // Whether a device with this vendor and product id is attached.
    virtual bool detect(DeviceId device) = 0;

    // Opens one direction of a bulk endpoint (number 1..15, without the IN bit) of the device.
    virtual Handle open(DeviceId device, std::uint8_t endpoint, Direction direction) = 0;
    virtual Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) = 0;
    virtual Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) = 0;
    virtual void close(Handle handle) = 0;

    // Called, from any thread, whenever some USB device arrives or leaves.
    virtual void setDeviceChangeCallback(std::function<void()> callback) = 0;
};

}  // namespace kvx
