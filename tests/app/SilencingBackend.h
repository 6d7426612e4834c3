#pragma once

#include <atomic>
#include <memory>

#include "device/LoggerContract.h"
#include "device/UsbBackend.h"

namespace kvx::test {

// A UsbBackend in front of another that can make the logger stop taking
// commands: while `silent` is set every CMD-pipe write times out (the device
// stays attached and nothing reports it gone), as with a logger whose firmware
// has hung.
class SilencingBackend final : public UsbBackend {
public:
    explicit SilencingBackend(std::unique_ptr<UsbBackend> inner) : mInner(std::move(inner)) {}

    std::atomic<bool> silent{false};
    // While set, no pipe opens (as when another program holds the device).
    std::atomic<bool> refuseOpen{false};
    UsbBackend& inner() { return *mInner; }

    bool load() override { return mInner->load(); }
    std::string_view loadError() const override { return mInner->loadError(); }
    std::uint32_t libraryVersion() const override { return mInner->libraryVersion(); }
    std::string_view libraryName() const override { return mInner->libraryName(); }
    bool detect(DeviceId device) override { return mInner->detect(device); }
    Handle open(DeviceId device, std::uint8_t endpoint, Direction direction) override {
        if (refuseOpen.load()) return kInvalidHandle;
        const Handle h = mInner->open(device, endpoint, direction);
        if (endpoint == logger::endpointNumber(logger::Pipe::Cmd) && direction == Direction::Write) mCmdWrite.store(h);
        return h;
    }
    Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) override {
        if (silent.load() && handle == mCmdWrite.load()) return Transfer{false, 0, false};
        return mInner->write(handle, data, length, timeoutMs);
    }
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override {
        return mInner->read(handle, buffer, length, timeoutMs);
    }
    void close(Handle handle) override { mInner->close(handle); }
    void setDeviceChangeCallback(std::function<void()> callback) override {
        mInner->setDeviceChangeCallback(std::move(callback));
    }

private:
    std::unique_ptr<UsbBackend> mInner;
    std::atomic<Handle> mCmdWrite{kInvalidHandle};
};

}  // namespace kvx::test
