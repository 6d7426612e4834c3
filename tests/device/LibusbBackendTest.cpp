#include "device/LibusbBackend.h"

#include <gtest/gtest.h>

#include "device/LoggerContract.h"

namespace kvx {
namespace {

TEST(LibusbBackendHardwareId, IsFormedFromTheDescriptorInUpperCase) {
    EXPECT_EQ(LibusbBackend::hardwareId(0x04D8, 0x000C, 0x0100), "USB\\VID_04D8&PID_000C&REV_0100");
    EXPECT_EQ(LibusbBackend::hardwareId(0xabcd, 0x00ef, 0x0001), "USB\\VID_ABCD&PID_00EF&REV_0001");
}

TEST(LibusbBackendHardwareId, MatchesWithoutRegardToCase) {
    const std::string id = LibusbBackend::hardwareId(logger::kVendorId, logger::kProductId, 0x0001);
    EXPECT_TRUE(LibusbBackend::hardwareIdMatches(id, logger::kHardwareIdText));
    EXPECT_TRUE(LibusbBackend::hardwareIdMatches("usb\\vid_04d8&pid_000c&rev_0001", "VID_04D8&PID_000C"));
    EXPECT_FALSE(LibusbBackend::hardwareIdMatches("USB\\VID_04D8&PID_000D&REV_0001", logger::kHardwareIdText));
    EXPECT_FALSE(LibusbBackend::hardwareIdMatches("USB\\VID_04D8", logger::kHardwareIdText));
    EXPECT_FALSE(LibusbBackend::hardwareIdMatches("", logger::kHardwareIdText));
}

TEST(LibusbBackendPipes, PipeNamesAreEndpointsOneToThree) {
    EXPECT_EQ(LibusbBackend::endpointOfPipeName("\\MCHP_EP1"), 1);
    EXPECT_EQ(LibusbBackend::endpointOfPipeName("\\MCHP_EP2"), 2);
    EXPECT_EQ(LibusbBackend::endpointOfPipeName("\\MCHP_EP3"), 3);
    EXPECT_EQ(LibusbBackend::endpointOfPipeName("\\MCHP_EP4"), 0);
    EXPECT_EQ(LibusbBackend::endpointOfPipeName("MCHP_EP1"), 0);
}

// Without a logger attached (this test runs outside any USB emulation) nothing is
// found, no pipe opens, and a handle that is not open reads as a vanished device.
TEST(LibusbBackendWithoutDevice, FindsNothingAndRefusesHandles) {
    LibusbBackend backend;
    if (!backend.load()) {
        EXPECT_EQ(backend.loadError(), "Error loading libusb-1.0");
        GTEST_SKIP() << "libusb cannot be initialised here";
    }
    EXPECT_TRUE(backend.loadError().empty());
    EXPECT_EQ(backend.libraryName(), "libusb");
    EXPECT_EQ(backend.libraryVersion() >> 24, 1u);
    EXPECT_FALSE(backend.detect("vid_1234&pid_5678"));
    EXPECT_EQ(backend.open(logger::kHardwareIdText, "\\MCHP_EP9", UsbBackend::Direction::Write),
              UsbBackend::kInvalidHandle);
    std::uint8_t buffer[4];
    const auto result = backend.read(12345, buffer, sizeof buffer, 10);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.deviceGone);
    backend.close(12345);  // closing an unknown handle does nothing
}

}  // namespace
}  // namespace kvx
