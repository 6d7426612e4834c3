#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "device/UsbBackend.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {

// The USB backend of the simulated logger: the same pipe operations as the
// libusb backend, served by a SimulatedLogger. Handles opened before an unplug
// stay dead (deviceGone) even after the logger is plugged in again.
class SimulatedBackend final : public UsbBackend {
public:
    static constexpr std::uint32_t kLibraryVersion = 0x01000000;  // 1.0.0.0
    static constexpr std::string_view kLibraryName = "simulated logger";

    explicit SimulatedBackend(std::shared_ptr<SimulatedLogger> logger = std::make_shared<SimulatedLogger>());
    ~SimulatedBackend() override;

    // The backend of the program's simulation option: the built-in bench-car
    // scenario when `scenarioFile` is empty, else the scenario of that JSON file.
    // Null, with `error` set to a readable reason, when the file is not usable.
    static std::unique_ptr<SimulatedBackend> create(const std::string& scenarioFile, std::string& error);

    // The simulated device, for its scenario, pacing and faults.
    SimulatedLogger& logger() { return *mLogger; }
    const std::shared_ptr<SimulatedLogger>& sharedLogger() const { return mLogger; }

    bool load() override { return true; }
    std::string_view loadError() const override { return {}; }
    std::uint32_t libraryVersion() const override { return kLibraryVersion; }
    std::string_view libraryName() const override { return kLibraryName; }
    bool detect(DeviceId device) override;
    Handle open(DeviceId device, std::uint8_t endpoint, Direction direction) override;
    Transfer write(Handle handle, const std::uint8_t* data, std::uint32_t length, std::uint32_t timeoutMs) override;
    Transfer read(Handle handle, std::uint8_t* buffer, std::uint32_t length, std::uint32_t timeoutMs) override;
    void close(Handle handle) override;
    void setDeviceChangeCallback(std::function<void()> callback) override;

private:
    struct OpenPipe {
        bool used = false;
        int endpoint = 0;
        Direction direction = Direction::Write;
        std::uint64_t generation = 0;
    };
    static constexpr std::size_t kMaxHandles = 32;

    // The pipe behind a handle of the given direction; false when there is none.
    bool lookup(Handle handle, Direction direction, OpenPipe& pipe) const;
    static Transfer transferOf(const HostResult& result);

    std::shared_ptr<SimulatedLogger> mLogger;
    int mListenerId = 0;

    mutable std::mutex mMutex;  // guards mPipes and mCallback
    std::array<OpenPipe, kMaxHandles> mPipes{};
    std::function<void()> mCallback;
};

}  // namespace kvx::sim
