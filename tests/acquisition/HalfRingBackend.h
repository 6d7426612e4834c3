#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "acquisition/PacketRing.h"
#include "device/LoggerContract.h"
#include "device/UsbBackend.h"

namespace kvx::test {

// Passes everything through to the backend behind it (the simulated logger,
// directly or through libusb), except that a DATA read
// times out while the packet ring is half full. An unpaced logger produces a
// packet whenever the host reads, so without this the test would measure
// whether this build's converter is faster than its simulator (not so in an
// unoptimised sanitizer build, or with the reader at real-time priority on a
// loaded machine) and not whether the stream arrives whole. The reader meets
// such time-outs anyway; the ring never fills, so nothing may be lost.
class HalfRingBackend final : public UsbBackend {
public:
    explicit HalfRingBackend(UsbBackend& inner) : mInner(inner) {}

    bool load() override { return mInner.load(); }
    std::string_view loadError() const override { return mInner.loadError(); }
    std::uint32_t libraryVersion() const override { return mInner.libraryVersion(); }
    std::string_view libraryName() const override { return mInner.libraryName(); }
    bool detect(DeviceId device) override { return mInner.detect(device); }
    Handle open(DeviceId device, std::uint8_t endpoint, Direction direction) override {
        const Handle handle = mInner.open(device, endpoint, direction);
        if (endpoint == logger::endpointNumber(logger::Pipe::Data) && direction == Direction::Read)
            mDataRead.store(handle);
        return handle;
    }
    Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) override {
        return mInner.write(handle, data, length, timeoutMs);
    }
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override {
        if (handle == mDataRead.load() && PacketRing::program().heldPackets() >= kPacketRingSlots / 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // paces the device: nothing yet
            return {};
        }
        return mInner.read(handle, buffer, length, timeoutMs);
    }
    void close(Handle handle) override { mInner.close(handle); }
    void setDeviceChangeCallback(std::function<void()> callback) override {
        mInner.setDeviceChangeCallback(std::move(callback));
    }

private:
    UsbBackend& mInner;
    std::atomic<Handle> mDataRead{kInvalidHandle};
};

}  // namespace kvx::test
