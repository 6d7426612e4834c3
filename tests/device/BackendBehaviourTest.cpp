// The device link's behaviour against a logger, written once and run over every
// backend that can carry it: the simulated backend, and the libusb backend
// talking to the simulated logger presented as a USB device through umockdev.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "support/RecordingEvents.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "device/LibusbBackend.h"
#include "device/LoggerContract.h"
#include "device/ObdPacket.h"
#include "platform/WorkerEvents.h"
#include "support/ScriptedPrompts.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "simulator/umockdev/UmockdevLogger.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
using test::RecordingEvents;

// A logger behind one backend, with the means to unplug and plug it again.
class Rig {
public:
    virtual ~Rig() = default;
    virtual UsbBackend& backend() = 0;
    virtual sim::SimulatedLogger& logger() = 0;
    virtual void unplug() = 0;
    virtual void plug() = 0;
    // What libusb asked of the emulated device; none for backends without USB underneath.
    virtual std::optional<sim::UmockdevLogger::Counters> usbCounters() const { return std::nullopt; }
};

class SimulatedRig final : public Rig {
public:
    SimulatedRig() : mLogger(std::make_shared<sim::SimulatedLogger>()), mBackend(mLogger) {}
    UsbBackend& backend() override { return mBackend; }
    sim::SimulatedLogger& logger() override { return *mLogger; }
    void unplug() override { mLogger->unplug(); }
    void plug() override { mLogger->replug(); }

private:
    std::shared_ptr<sim::SimulatedLogger> mLogger;
    sim::SimulatedBackend mBackend;
};

class UmockdevRig final : public Rig {
public:
    // The testbed exists before libusb starts, so the logger is there at its first enumeration.
    UmockdevRig() : mLogger(std::make_shared<sim::SimulatedLogger>()), mDevice(mLogger) {}
    UsbBackend& backend() override { return mBackend; }
    sim::SimulatedLogger& logger() override { return *mLogger; }
    void unplug() override { mDevice.unplug(); }
    void plug() override { mDevice.plug(); }
    std::optional<sim::UmockdevLogger::Counters> usbCounters() const override { return mDevice.counters(); }

private:
    std::shared_ptr<sim::SimulatedLogger> mLogger;
    sim::UmockdevLogger mDevice;
    LibusbBackend mBackend;  // after the device: destroyed first
};

struct RigKind {
    const char* name;
    std::function<std::unique_ptr<Rig>()> make;
    bool needsUmockdev;
};

void PrintTo(const RigKind& kind, std::ostream* os) { *os << kind.name; }

class BackendBehaviour : public ::testing::TestWithParam<RigKind> {
protected:
    void SetUp() override {
        if (GetParam().needsUmockdev && !sim::UmockdevLogger::available())
            GTEST_SKIP() << "needs umockdev-wrapper";
        rig = GetParam().make();
        link = std::make_unique<DeviceLink>(rig->backend(), prompts, &sink);
        protocol = std::make_unique<CommandProtocol>(*link, prompts);
    }
    void TearDown() override {
        protocol.reset();
        link.reset();
        rig.reset();
    }
    void connect() {
        ASSERT_TRUE(link->detectDevice());
        ASSERT_EQ(link->openPipes(), 0) << (prompts.messageTexts().empty() ? "" : prompts.messageTexts()[0]);
    }
    // Reads the DATA pipe until a packet arrives or the time is up.
    std::uint32_t readPacket(std::vector<std::uint8_t>& packet, std::chrono::milliseconds limit = 2000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::uint32_t n = link->readData(packet.data(), static_cast<std::uint32_t>(packet.size()));
            if (n > 0) return n;
        }
        return 0;
    }
    // Sends one interpreter request and collects the output up to its prompt.
    std::string askInterpreter(std::string_view request) {
        std::uint8_t out[logger::kObdPacketMax];
        const std::size_t length = buildObdRequest(request, out);
        EXPECT_EQ(link->writeObd(out, static_cast<std::uint32_t>(length), 1000), 1);
        std::string text;
        const auto end = std::chrono::steady_clock::now() + 3s;
        std::uint8_t packet[logger::kObdPacketMax];
        while (text.find(logger::kObdPrompt) == std::string::npos && std::chrono::steady_clock::now() < end) {
            const std::uint32_t n = link->readObd(packet, sizeof packet, 100);
            text += obdPacketText(packet, n);
        }
        return text;
    }

    ScriptedPrompts prompts;
    RecordingEvents sink;
    std::unique_ptr<Rig> rig;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<CommandProtocol> protocol;
};

TEST_P(BackendBehaviour, DetectsTheLoggerAndOpensAllThreePipes) {
    EXPECT_TRUE(link->isDevicePresent());
    connect();
    EXPECT_TRUE(link->isConnected());
    for (auto pipe : {logger::Pipe::Cmd, logger::Pipe::Data, logger::Pipe::Obd}) {
        EXPECT_NE(link->handle(pipe, UsbBackend::Direction::Write), DeviceLink::kInvalidHandle);
        EXPECT_NE(link->handle(pipe, UsbBackend::Direction::Read), DeviceLink::kInvalidHandle);
    }
    EXPECT_TRUE(prompts.messageTexts().empty());
    link->closePipes();
    EXPECT_FALSE(link->isConnected());
}

TEST_P(BackendBehaviour, CommandRecordsReachTheLoggerAndRequestsAreAnswered) {
    connect();
    EXPECT_EQ(protocol->GetUSBFWVersion(), rig->logger().scenario().firmwareVersion);
    EXPECT_EQ(protocol->GetKVXSerialNumber(), rig->logger().scenario().serialNumber);

    ASSERT_TRUE(protocol->setChannelMode(4));
    EXPECT_EQ(rig->logger().channelCount(), 4);
    ASSERT_TRUE(protocol->setChannelRange(3, logger::kRangeCode5V));
    EXPECT_EQ(rig->logger().rangeCode(2), logger::kRangeCode5V);
    std::uint16_t word = 0;
    ASSERT_TRUE(protocol->GetChDiv(word));
    EXPECT_EQ(word, rig->logger().dividerWord());
    EXPECT_EQ(logger::dividerCodeOf(word, 2), 3u);
    // Refused arguments send nothing: the logger keeps its mode.
    EXPECT_FALSE(protocol->setChannelMode(3));
    EXPECT_EQ(rig->logger().channelCount(), 4);
    EXPECT_TRUE(prompts.messageTexts().empty());
    if (const auto usb = rig->usbCounters()) {
        // Really carried by bulk URBs: one claim of interface 0, one URB per record
        // and per reply (three requests, two commands; the refused one sent nothing).
        EXPECT_EQ(usb->claims, 1u);
        EXPECT_EQ(usb->submitted, 3u * 2u + 2u);
        EXPECT_EQ(usb->reaped, usb->submitted);
    }
}

TEST_P(BackendBehaviour, StreamDeliversWholeDataPacketsUntilStopped) {
    connect();
    rig->logger().setUnpaced(true);
    ASSERT_TRUE(protocol->startStopStream(true));
    EXPECT_TRUE(rig->logger().isStreaming());
    std::vector<std::uint8_t> packet(logger::kPacketSize);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(readPacket(packet), logger::kPacketSize) << "packet " << i;
    ASSERT_TRUE(protocol->startStopStream(false));
    EXPECT_FALSE(rig->logger().isStreaming());
    // Packets already on their way may still arrive; then the pipe goes quiet.
    int quietReads = 0;
    for (int i = 0; i < 50 && quietReads < 3; ++i) quietReads = link->readData(packet.data(), 4096) == 0 ? quietReads + 1 : 0;
    EXPECT_EQ(quietReads, 3);
    EXPECT_TRUE(link->isConnected());
}

TEST_P(BackendBehaviour, ReadsTimeOutWithoutLosingTheLink) {
    connect();
    std::vector<std::uint8_t> packet(logger::kPacketSize);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link->readData(packet.data(), 4096), 0u);  // not streaming
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 15ms);
    EXPECT_LT(took, 1000ms);

    std::uint8_t obd[64];
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(link->readObd(obd, sizeof obd, 100), 0u);
    took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 90ms);
    EXPECT_LT(took, 1500ms);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost), 0u);
    // The link still works after the time-outs.
    EXPECT_EQ(protocol->GetUSBFWVersion(), rig->logger().scenario().firmwareVersion);
    if (const auto usb = rig->usbCounters()) {
        EXPECT_EQ(usb->discarded, 2u);  // each timed-out IN URB
    }
}

TEST_P(BackendBehaviour, InterpreterAnswersOnTheObdPipe) {
    connect();
    const std::string answer = askInterpreter("ATE1\r\n");
    EXPECT_NE(answer.find("ATE1"), std::string::npos) << answer;
    EXPECT_NE(answer.find('>'), std::string::npos) << answer;
}

TEST_P(BackendBehaviour, UnplugMidStreamReportsEachPipeOnce) {
    connect();
    rig->logger().setUnpaced(true);
    ASSERT_TRUE(protocol->startStopStream(true));

    // The reader thread, as the program runs it.
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> packets{0};
    std::thread reader([&] {
        std::vector<std::uint8_t> packet(logger::kPacketSize);
        while (!stop.load())
            if (link->readData(packet.data(), 4096) == logger::kPacketSize) ++packets;
    });
    ASSERT_TRUE(test::waitUntil([&] { return packets.load() >= 3; }));
    rig->unplug();
    ASSERT_TRUE(test::waitUntil([&] { return sink.count(test::Ev::ConnectionLost, 2) > 0; }));
    EXPECT_FALSE(link->isConnected());

    // The OBD thread and a command find their pipes gone as well.
    std::uint8_t obd[64];
    const std::uint8_t request[2] = {logger::kReqChannelDividers, logger::kReqChannelDividersArg};
    std::uint8_t reply[3];
    const std::uint8_t selection[logger::kObdSelectionLength] = {logger::kObdSelection, 8};
    EXPECT_EQ(link->writeObd(selection, sizeof selection, 100), 0);
    EXPECT_EQ(link->transact(request, reply, 100, 100).result, DeviceLink::kWriteFailed);
    // Nothing reports twice: later operations find the pipes out of use.
    EXPECT_EQ(link->writeObd(selection, sizeof selection, 100), 0);
    EXPECT_EQ(link->transact(request, reply, 100, 100).result, DeviceLink::kNotOpen);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link->readObd(obd, sizeof obd, 100), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 9ms);  // slept, not connected
    std::this_thread::sleep_for(50ms);  // a window for a second report, which must not come
    stop.store(true);
    reader.join();

    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 1), 1u);
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 2), 1u);
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 3), 1u);
    // The disconnect sequence closes what is left; the logger is absent.
    link->closePipes();
    EXPECT_TRUE(test::waitUntil([&] { return !link->detectDevice(); }));
}

TEST_P(BackendBehaviour, DeviceChangesFollowUnplugAndReplug) {
    link->startDeviceChangeNotifications();
    connect();
    rig->unplug();
    ASSERT_TRUE(test::waitUntil([&] { return sink.count(test::Ev::DeviceChanged) >= 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return !link->detectDevice(); }));
    link->closePipes();

    const std::size_t before = sink.count(test::Ev::DeviceChanged);
    rig->plug();
    ASSERT_TRUE(test::waitUntil([&] { return sink.count(test::Ev::DeviceChanged) > before; }));
    ASSERT_TRUE(test::waitUntil([&] { return link->detectDevice(); }));
    ASSERT_EQ(link->openPipes(), 0);
    EXPECT_EQ(protocol->GetUSBFWVersion(), rig->logger().scenario().firmwareVersion);
    link->stopDeviceChangeNotifications();
}

INSTANTIATE_TEST_SUITE_P(
    Backends, BackendBehaviour,
    ::testing::Values(RigKind{"Simulated", [] { return std::unique_ptr<Rig>(new SimulatedRig); }, false},
                      RigKind{"LibusbOverUmockdev", [] { return std::unique_ptr<Rig>(new UmockdevRig); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
