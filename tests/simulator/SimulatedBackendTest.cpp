/*
 * Drives the simulated logger through the USB backend interface, the way a host program would:
 * detect, open a handle for one pipe and direction, write or read, close. Commands written to one
 * handle come back as replies on another, because both lead to the same SimulatedLogger. The tests
 * reach that logger through logger() to unplug it, replug it or set it streaming. A failed
 * transfer is either a plain failure or one with deviceGone set, and much of the checking is about
 * telling the two apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "device/LoggerContract.h"
#include "simulator/SimulatedBackend.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
using Direction = UsbBackend::Direction;
constexpr UsbBackend::DeviceId kLogger{lg::kVendorId, lg::kProductId};

// GoogleTest builds a new fixture for each test, so handles, plug state and streaming do not carry
// over.
class Backend : public ::testing::Test {
protected:
    UsbBackend::Handle open(lg::Pipe pipe, Direction d) { return backend.open(kLogger, lg::endpointNumber(pipe), d); }
    SimulatedBackend backend;
};

TEST_F(Backend, IdentifiesItself) {
    EXPECT_TRUE(backend.load());
    EXPECT_TRUE(backend.loadError().empty());
    EXPECT_EQ(backend.libraryVersion(), 0x01000000u);
    EXPECT_EQ(backend.libraryName(), "simulated logger");
}

TEST_F(Backend, DetectsTheLoggersVendorAndProductIdWhilePlugged) {
    EXPECT_TRUE(backend.detect(kLogger));
    // Vendor and product must both match: first the product is wrong, then the vendor.
    EXPECT_FALSE(backend.detect({lg::kVendorId, 0x000D}));
    EXPECT_FALSE(backend.detect({0x1234, lg::kProductId}));
    backend.logger().unplug();
    EXPECT_FALSE(backend.detect(kLogger));
    EXPECT_EQ(open(lg::Pipe::Cmd, Direction::Write), UsbBackend::kInvalidHandle);
}

TEST_F(Backend, PipesCarryCommandsAndReplies) {
    const auto cmdOut = open(lg::Pipe::Cmd, Direction::Write);
    const auto cmdIn = open(lg::Pipe::Cmd, Direction::Read);
    ASSERT_NE(cmdOut, UsbBackend::kInvalidHandle);
    ASSERT_NE(cmdIn, UsbBackend::kInvalidHandle);
    // Both directions of one endpoint are open at once, and each has its own handle.
    ASSERT_NE(cmdOut, cmdIn);
    for (std::uint8_t endpoint : {0, 4})
        EXPECT_EQ(backend.open(kLogger, endpoint, Direction::Read), UsbBackend::kInvalidHandle) << int{endpoint};
    EXPECT_EQ(backend.open({0x1234, 0x0001}, lg::endpointNumber(lg::Pipe::Cmd), Direction::Read),
              UsbBackend::kInvalidHandle);

    const std::uint8_t request[] = {0x00};
    const auto w = backend.write(cmdOut, request, 1, 1000);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.bytes, 1u);
    std::uint8_t reply[8] = {};
    const auto r = backend.read(cmdIn, reply, 3, 1000);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, 3u);
    // The version follows the echoed command byte, high byte first: 0x02, 0x05 for 0x0205.
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(reply[2], 0x05);

    // A direction the handle was not opened for fails without "gone"; a timeout too.
    EXPECT_FALSE(backend.read(cmdOut, reply, 3, 0).ok);
    EXPECT_FALSE(backend.read(cmdOut, reply, 3, 0).deviceGone);
    // The reply was already taken, so nothing is waiting. A timeout must leave deviceGone false,
    // or a quiet logger would look like an unplugged one.
    const auto timeout = backend.read(cmdIn, reply, 3, 10);
    EXPECT_FALSE(timeout.ok);
    EXPECT_FALSE(timeout.deviceGone);
    EXPECT_EQ(timeout.bytes, 0u);

    backend.close(cmdIn);
    EXPECT_TRUE(backend.read(cmdIn, reply, 3, 0).deviceGone);  // a closed handle is an invalid one
    EXPECT_TRUE(backend.read(UsbBackend::kInvalidHandle, reply, 3, 0).deviceGone);
}

TEST_F(Backend, DataPipeStreams) {
    // The read below allows just 20 ms for a whole packet, so pacing is switched off before the
    // stream starts.
    backend.logger().setUnpaced(true);
    const auto cmdOut = open(lg::Pipe::Cmd, Direction::Write);
    const auto dataIn = open(lg::Pipe::Data, Direction::Read);
    const std::uint8_t start[] = {lg::kCmdStream, 1};
    ASSERT_TRUE(backend.write(cmdOut, start, 2, 1000).ok);
    std::vector<std::uint8_t> packet(lg::kPacketSize);
    const auto r = backend.read(dataIn, packet.data(), lg::kPacketSize, 20);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, lg::kPacketSize);
}

TEST_F(Backend, UnplugFailsEveryPipeAsGoneAndOldHandlesStayDead) {
    std::atomic<int> changes{0};
    backend.setDeviceChangeCallback([&] { ++changes; });
    std::vector<UsbBackend::Handle> handles;
    // Write is opened before read for each pipe, so even indexes are write handles and odd ones
    // read handles. The loop below relies on this order.
    for (auto name : {lg::Pipe::Cmd, lg::Pipe::Data, lg::Pipe::Obd})
        for (auto d : {Direction::Write, Direction::Read}) handles.push_back(open(name, d));

    backend.logger().unplug();
    // The count is read straight after unplug(), so the callback must have run before that call
    // returns.
    EXPECT_EQ(changes.load(), 1);
    std::uint8_t b[64] = {0x00};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const auto t = i % 2 == 0 ? backend.write(handles[i], b, 1, 100) : backend.read(handles[i], b, 64, 100);
        EXPECT_FALSE(t.ok) << i;
        EXPECT_TRUE(t.deviceGone) << i;
    }

    backend.logger().replug();
    EXPECT_EQ(changes.load(), 2);
    EXPECT_TRUE(backend.detect(kLogger));
    // Plugging in again does not revive a handle from before; the host has to open a new one.
    EXPECT_TRUE(backend.write(handles[0], b, 1, 100).deviceGone);
    // Closing dead handles is allowed and must not disturb the one opened next.
    for (auto h : handles) backend.close(h);
    const auto fresh = open(lg::Pipe::Cmd, Direction::Write);
    EXPECT_TRUE(backend.write(fresh, b, 1, 100).ok);
}

TEST_F(Backend, SharesItsLoggerAndLeavesItWhenDestroyed) {
    // The test holds its own reference, so the logger outlives the backend and can still report a
    // change after the backend has gone.
    auto logger = std::make_shared<SimulatedLogger>();
    int calls = 0;
    {
        SimulatedBackend first(logger);
        first.setDeviceChangeCallback([&] { ++calls; });
        EXPECT_EQ(&first.logger(), logger.get());
        logger->unplug();
    }
    logger->replug();  // the destroyed backend's callback must not run
    // The one call is the unplug inside the block.
    EXPECT_EQ(calls, 1);
}

TEST(SimulationOption, BuiltInScenarioOrAFile) {
    // The text starts out filled so that the check below proves success clears it.
    std::string error = "stale";
    auto builtIn = SimulatedBackend::create("", error);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(builtIn->logger().scenario().name, "bench car");

    auto fromFile = SimulatedBackend::create(KVX_SOURCE_DIR "/simulator/scenarios/bench-car.json", error);
    ASSERT_NE(fromFile, nullptr) << error;
    EXPECT_TRUE(fromFile->detect(kLogger));

    // Failure is a null pointer, with the path named in the error so the user can see which file
    // was meant.
    EXPECT_EQ(SimulatedBackend::create("/nonexistent/x.json", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/x.json"), std::string::npos);
}

}  // namespace
}  // namespace kvx::sim
