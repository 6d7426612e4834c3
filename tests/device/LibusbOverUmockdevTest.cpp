// What only the libusb backend does, against the simulated logger presented as a
// USB device through umockdev.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "device/LibusbBackend.h"
#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"
#include "simulator/umockdev/UmockdevLogger.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
using Dir = UsbBackend::Direction;
constexpr UsbBackend::DeviceId kLogger{logger::kVendorId, logger::kProductId};
constexpr std::uint8_t kCmd = logger::endpointNumber(logger::Pipe::Cmd);
constexpr std::uint8_t kData = logger::endpointNumber(logger::Pipe::Data);

class LibusbOverUmockdev : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sim::UmockdevLogger::available()) GTEST_SKIP() << "needs umockdev-wrapper";
    }
    void makeRig(bool plugged) {
        logger = std::make_shared<sim::SimulatedLogger>();
        device = std::make_unique<sim::UmockdevLogger>(logger, plugged);
        backend = std::make_unique<LibusbBackend>();
        ASSERT_TRUE(backend->load());
    }
    void TearDown() override {
        backend.reset();
        device.reset();
    }

    std::shared_ptr<sim::SimulatedLogger> logger;
    std::unique_ptr<sim::UmockdevLogger> device;
    std::unique_ptr<LibusbBackend> backend;
};

TEST_F(LibusbOverUmockdev, DetectionComparesTheVendorAndProductId) {
    makeRig(true);
    EXPECT_TRUE(backend->detect(kLogger));
    EXPECT_FALSE(backend->detect({logger::kVendorId, 0x000D}));
    EXPECT_FALSE(backend->detect({0x1234, logger::kProductId}));
    EXPECT_EQ(backend->open({logger::kVendorId, 0x000D}, kCmd, Dir::Write), UsbBackend::kInvalidHandle);
}

TEST_F(LibusbOverUmockdev, HandlesAreOneDirectionOfOneEndpoint) {
    makeRig(true);
    const auto out = backend->open(kLogger, kCmd, Dir::Write);
    const auto in = backend->open(kLogger, kCmd, Dir::Read);
    ASSERT_NE(out, UsbBackend::kInvalidHandle);
    ASSERT_NE(in, UsbBackend::kInvalidHandle);
    EXPECT_NE(out, in);
    // Endpoint 0 is the control endpoint, and the logger has no bulk endpoint 4.
    for (std::uint8_t endpoint : {0, 4, 16})
        EXPECT_EQ(backend->open(kLogger, endpoint, Dir::Write), UsbBackend::kInvalidHandle) << int{endpoint};

    const std::uint8_t request = logger::kReqFirmwareVersion;
    std::uint8_t reply[3] = {};
    // The wrong direction of a handle is refused like a handle that is not open.
    auto wrong = backend->read(out, reply, 3, 100);
    EXPECT_FALSE(wrong.ok);
    EXPECT_TRUE(wrong.deviceGone);

    auto sent = backend->write(out, &request, 1, 1000);
    ASSERT_TRUE(sent.ok);
    EXPECT_EQ(sent.bytes, 1u);
    auto received = backend->read(in, reply, 3, 1000);
    ASSERT_TRUE(received.ok);
    EXPECT_EQ(received.bytes, 3u);
    EXPECT_EQ(reply[0], 0x00);
    EXPECT_EQ(reply[1] << 8 | reply[2], logger->scenario().firmwareVersion);

    backend->close(out);
    sent = backend->write(out, &request, 1, 1000);
    EXPECT_FALSE(sent.ok);
    EXPECT_TRUE(sent.deviceGone);
    backend->close(in);
    EXPECT_EQ(device->counters().claims, 1u);
}

TEST_F(LibusbOverUmockdev, ClosingAHandleUnderAPendingReadIsSafe) {
    makeRig(true);
    const auto in = backend->open(kLogger, kData, Dir::Read);
    ASSERT_NE(in, UsbBackend::kInvalidHandle);
    std::atomic<bool> returned{false};
    UsbBackend::Transfer result;
    const std::uint64_t submittedBefore = device->counters().submitted;
    std::thread reader([&] {
        std::uint8_t packet[logger::kPacketSize];
        result = backend->read(in, packet, sizeof packet, 300);  // not streaming: nothing comes
        returned.store(true);
    });
    // The close must come while the read's transfer is in flight, not before the
    // reader thread got as far as submitting it (a loaded machine may hold it back).
    test::waitUntil([&] { return device->counters().submitted != submittedBefore; }, 10s);
    const bool inFlight = device->counters().submitted > submittedBefore;
    backend->close(in);  // the device stays open for the read in flight
    reader.join();
    ASSERT_TRUE(inFlight) << "the read was never submitted";
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.deviceGone);  // it timed out on the still-open device
    // The device was released with its last pipe and opens again.
    const auto again = backend->open(kLogger, kData, Dir::Read);
    EXPECT_NE(again, UsbBackend::kInvalidHandle);
    EXPECT_NE(again, in);  // handle values are not reused
    backend->close(again);
}

TEST_F(LibusbOverUmockdev, ArrivalOfALoggerAbsentAtStart) {
    makeRig(false);
    EXPECT_FALSE(backend->detect(kLogger));
    EXPECT_EQ(backend->open(kLogger, kCmd, Dir::Write), UsbBackend::kInvalidHandle);
    std::atomic<int> changes{0};
    backend->setDeviceChangeCallback([&] { ++changes; });
    device->plug();
    test::waitUntil([&] { return changes.load() != 0; }, 3s);
    EXPECT_GE(changes.load(), 1);
    EXPECT_TRUE(backend->detect(kLogger));
    // Stopping the notifications ends the event thread; later changes are not reported.
    backend->setDeviceChangeCallback({});
    const int seen = changes.load();
    device->unplug();
    std::this_thread::sleep_for(100ms);  // a window for a call, which must not come
    EXPECT_EQ(changes.load(), seen);
}

}  // namespace
}  // namespace kvx
