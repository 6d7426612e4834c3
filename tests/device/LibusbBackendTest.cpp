#include "device/LibusbBackend.h"

#include <gtest/gtest.h>

#include "device/LoggerContract.h"

namespace kvx {
namespace {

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
    EXPECT_FALSE(backend.detect({0x1234, 0x5678}));
    EXPECT_EQ(backend.open({logger::kVendorId, logger::kProductId}, 9, UsbBackend::Direction::Write),
              UsbBackend::kInvalidHandle);
    std::uint8_t buffer[4];
    const auto result = backend.read(12345, buffer, sizeof buffer, 10);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.deviceGone);
    backend.close(12345);  // closing an unknown handle does nothing
}

}  // namespace
}  // namespace kvx
