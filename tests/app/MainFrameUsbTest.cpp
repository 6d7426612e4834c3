// The main window over the libusb backend, with the simulated logger presented
// as a USB device through umockdev: hotplug connects and disconnects it.
#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "app/widgets/CMainFrame.h"
#include "device/DeviceLink.h"
#include "device/LibusbBackend.h"
#include "platform/MemoryStatus.h"
#include "support/widgets/EventWaits.h"
#include "support/ScriptedPrompts.h"
#include "simulator/SimulatedLogger.h"
#include "simulator/umockdev/UmockdevLogger.h"

namespace kvx {
namespace {

using test::waitFor;

TEST(MainFrameOverLibusb, HotplugConnectsAcquiresAndUnplugDisconnects) {
    if (!sim::UmockdevLogger::available()) GTEST_SKIP() << "needs umockdev-wrapper";
    auto logger = std::make_shared<sim::SimulatedLogger>();
    sim::UmockdevLogger device(logger, false);
    ScriptedPrompts prompts;
    FixedMemoryStatus memory{std::uint64_t{1} << 40};
    FrameServices services;
    services.backend = std::make_unique<LibusbBackend>();
    services.prompts = &prompts;
    services.memory = &memory;
    CMainFrame frame(LaunchOptions{}, std::move(services));
    EXPECT_FALSE(frame.deviceLink().isConnected());
    EXPECT_FALSE(frame.commandAction(cmd::kConnect)->isEnabled());

    device.plug();  // arrival: connected in 8-channel mode
    ASSERT_TRUE(waitFor([&] { return frame.deviceLink().isConnected(); }));
    EXPECT_EQ(logger->channelCount(), 8);
    EXPECT_TRUE(frame.commandAction(cmd::kChannels8)->isChecked());

    frame.commandAction(cmd::kStart)->trigger();
    ASSERT_TRUE(frame.acquisitionRunning().load());
    ASSERT_TRUE(waitFor([&] { return frame.sampleStore().heldBlocks() >= 10; }));

    device.unplug();  // removal while acquiring: the DATA loss, then the disconnect
    ASSERT_TRUE(waitFor([&] { return !frame.controller().readerStarted(); }));
    EXPECT_FALSE(frame.acquisitionRunning().load());
    EXPECT_FALSE(frame.deviceLink().isConnected());
    // One DATA message; the OBD link thread's read under way at the unplug may
    // report the OBD pipe as well.
    std::vector<std::string> messages = prompts.messageTexts();
    std::erase(messages, std::string(kConnectionLostObdMessage));
    EXPECT_EQ(messages, std::vector<std::string>{std::string(kConnectionLostDataMessage)});
    EXPECT_LE(prompts.messageTexts().size(), 2u);
    EXPECT_FALSE(frame.commandAction(cmd::kStop)->isEnabled());
}

}  // namespace
}  // namespace kvx
