/*
 * Plays the host on the command pipe: a test writes a request record with hostWrite, then reads
 * the reply with hostRead or looks at the logger's state. Requests for version, serial number and
 * divider word queue a reply, while the range, channel and stream commands change state and are
 * checked through the logger's getters. Records the logger does not understand are still accepted
 * by the write, so their effect has to be looked for in the reply queue or the state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
constexpr int kCmd = lg::endpointNumber(lg::Pipe::Cmd);
using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds a new fixture for each test, so every test starts with a logger in its default
// state and an empty reply queue.
class CmdPipe : public ::testing::Test {
protected:
    HostResult send(const Bytes& record) { return logger.hostWrite(kCmd, record.data(), static_cast<std::uint32_t>(record.size()), 1000); }
    // Reads one reply, asking for up to 64 bytes; empty when none came.
    Bytes reply(std::uint32_t timeoutMs = 0) {
        // 64 bytes leave room for the longest reply used here, the 42 bytes of the serial number.
        // A failed read of any kind gives an empty result, so tests that care about the status
        // call hostRead themselves.
        Bytes buffer(64);
        const HostResult r = logger.hostRead(kCmd, buffer.data(), 64, timeoutMs);
        buffer.resize(r.ok() ? r.bytes : 0);
        return buffer;
    }
    SimulatedLogger logger;
};

// Byte orders differ: the version 0x0205 comes high byte first, the divider word low byte first.
// The second byte of the serial and divider requests is the full reply length, 0x2A for 42 bytes
// and 0x03 for 3.
TEST_F(CmdPipe, RequestsAreAnsweredByteForByte) {
    ASSERT_TRUE(send({0x00}).ok());
    EXPECT_EQ(reply(), (Bytes{0x00, 0x02, 0x05}));

    ASSERT_TRUE(send({0x01, 0x2A}).ok());
    const Bytes serial = reply();
    ASSERT_EQ(serial.size(), 42u);
    EXPECT_EQ(serial[0], 0x01);
    const std::string text(reinterpret_cast<const char*>(serial.data() + 2), 12);
    EXPECT_EQ(text, "KVX-SIM-0001");
    for (std::size_t i = 14; i < 42; ++i) EXPECT_EQ(serial[i], 0) << i;

    // Power-up ranges of the bench scenario: 5, 0.5, 2, 2, 2, 5, 5, 2 V/div.
    ASSERT_TRUE(send({0x46, 0x03}).ok());
    // Each channel takes two bits holding its range code less one, channel 1 lowest. Codes 4, 2,
    // 3, 3 give 3 + 1*4 + 2*16 + 2*64 = 167, or 0xA7; codes 3, 4, 4, 3 give 2 + 3*4 + 3*16 + 2*64
    // = 190, or 0xBE.
    EXPECT_EQ(reply(), (Bytes{0x46, 0xA7, 0xBE}));
}

// Two replies of three bytes would both fit the 64-byte read, yet each read must return just one.
// at(0) throws on an empty reply, where [0] would be undefined.
TEST_F(CmdPipe, RepliesQueueInOrderAndReadsNeverJoinThem) {
    ASSERT_TRUE(send({0x46, 0x03}).ok());
    ASSERT_TRUE(send({0x00}).ok());
    EXPECT_EQ(reply().at(0), 0x46);
    EXPECT_EQ(reply().at(0), 0x00);
    EXPECT_TRUE(reply().empty());
}

TEST_F(CmdPipe, ReadWithoutRequestTimesOutAfterItsTimeout) {
    std::uint8_t buffer[3];
    const auto start = std::chrono::steady_clock::now();
    const HostResult r = logger.hostRead(kCmd, buffer, 3, 50);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, HostResult::Status::Timeout);
    // The limit is 5 ms under the timeout asked for, to allow for timer granularity.
    EXPECT_GE(waited, std::chrono::milliseconds(45));
    EXPECT_EQ(logger.hostRead(kCmd, buffer, 3, 0).status, HostResult::Status::Timeout);
}

TEST_F(CmdPipe, ReplyWrittenWhileTheHostWaitsIsDelivered) {
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the logger's pace: the host waits first
        send({0x00});
    });
    const Bytes r = reply(2000);
    // The join must come before the end of the test: destroying a thread that is still joinable
    // ends the program.
    writer.join();
    EXPECT_EQ(r, (Bytes{0x00, 0x02, 0x05}));
}

TEST_F(CmdPipe, RangeCommandsChangeTheDividerWord) {
    struct Case {
        std::uint8_t channel, code;
    };
    // Channel 1: 0.2, channel 2: 0.5, channel 3: 2, channel 4: 5, channels 5..8: 0.2 V/div -> 0x00E4.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 1}, Case{6, 1}, Case{7, 1}, Case{8, 1}})
        ASSERT_TRUE(send({0x45, c.channel, c.code}).ok());
    ASSERT_TRUE(send({0x46, 0x03}).ok());
    EXPECT_EQ(reply(), (Bytes{0x46, 0xE4, 0x00}));
    EXPECT_EQ(logger.dividerWord(), 0x00E4);

    // Out-of-range channel or code, and short records, change nothing.
    for (const Bytes& bad : {Bytes{0x45, 0, 4}, Bytes{0x45, 9, 4}, Bytes{0x45, 1, 0}, Bytes{0x45, 1, 5}, Bytes{0x45, 1}})
        ASSERT_TRUE(send(bad).ok());
    EXPECT_EQ(logger.dividerWord(), 0x00E4);
}

TEST_F(CmdPipe, ChannelModeAndStreamCommands) {
    for (std::uint8_t n : {1, 2, 4, 8}) {
        ASSERT_TRUE(send({0x43, n}).ok());
        EXPECT_EQ(logger.channelCount(), n);
    }
    // 3 is no valid mode, so the 8 set by the last round of the loop stays.
    ASSERT_TRUE(send({0x43, 3}).ok());
    EXPECT_EQ(logger.channelCount(), 8);

    ASSERT_TRUE(send({0x41, 1}).ok());
    EXPECT_TRUE(logger.isStreaming());
    ASSERT_TRUE(send({0x41, 0}).ok());
    EXPECT_FALSE(logger.isStreaming());
    ASSERT_TRUE(send({0x41, 7}).ok());  // any non-zero starts
    EXPECT_TRUE(logger.isStreaming());
}

// A wrong length byte is enough to be ignored: 0x29 asks for 41 bytes of a 42-byte reply.
TEST_F(CmdPipe, UnknownOrIncompleteRequestsAreIgnored) {
    for (const Bytes& ignored : {Bytes{0x7E, 1, 2}, Bytes{0x46, 0x04}, Bytes{0x46}, Bytes{0x01, 0x29}, Bytes{0x01}})
        ASSERT_TRUE(send(ignored).ok());
    EXPECT_TRUE(reply().empty());
}

TEST_F(CmdPipe, ShortReadTakesTheWholeReply) {
    ASSERT_TRUE(send({0x01, 0x2A}).ok());
    std::uint8_t buffer[10];
    const HostResult r = logger.hostRead(kCmd, buffer, 10, 0);
    EXPECT_TRUE(r.ok());
    // Ten of the 42 bytes are delivered and the other 32 dropped, so they cannot turn up as the
    // start of a later reply.
    EXPECT_EQ(r.bytes, 10u);
    EXPECT_TRUE(reply().empty());  // the rest of that reply is gone
}

TEST_F(CmdPipe, FaultsCorruptReplies) {
    logger.setFaults({.wrongEcho = true});
    ASSERT_TRUE(send({0x00}).ok());
    Bytes r = reply();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NE(r[0], 0x00);
    EXPECT_EQ(r[1], 0x02);

    // setFaults replaces the whole set: wrongEcho is off again, which is why the first byte is
    // back to 0x00.
    logger.setFaults({.replyBytesMissing = 1});
    ASSERT_TRUE(send({0x00}).ok());
    EXPECT_EQ(reply(), (Bytes{0x00, 0x02}));
    ASSERT_TRUE(send({0x01, 0x2A}).ok());
    EXPECT_EQ(reply().size(), 41u);

    logger.setFaults({});
    ASSERT_TRUE(send({0x46, 0x03}).ok());
    EXPECT_EQ(reply().size(), 3u);
}

TEST_F(CmdPipe, ScenarioSetsIdentityAndPowerUpRanges) {
    Scenario s = Scenario::sequence();
    // 40 characters fill the serial field completely, so a host cannot rely on a closing zero.
    s.serialNumber = std::string(40, 'X');
    s.firmwareVersion = 0x0310;
    s.channels[0].rangeCode = lg::kRangeCode02V;
    s.channels[7].rangeCode = lg::kRangeCode05V;
    logger.setScenario(s);
    ASSERT_TRUE(send({0x00}).ok());
    EXPECT_EQ(reply(), (Bytes{0x00, 0x03, 0x10}));
    ASSERT_TRUE(send({0x46, 0x03}).ok());
    // Channel 1 at 0.2 V/div clears the lowest two bits (0xFC), and channel 8 at 0.5 puts 01 in
    // the highest two (0x7F). The channels between are at 5 V/div, binary 11.
    EXPECT_EQ(reply(), (Bytes{0x46, 0xFC, 0x7F}));
    ASSERT_TRUE(send({0x01, 0x2A}).ok());
    const Bytes serial = reply();
    ASSERT_EQ(serial.size(), 42u);
    EXPECT_EQ(std::string(serial.begin() + 2, serial.end()), std::string(40, 'X'));  // no terminator
}

TEST_F(CmdPipe, BadEndpointsAndBuffersAreRefused) {
    std::uint8_t b[4] = {};
    EXPECT_EQ(logger.hostWrite(0, b, 1, 0).status, HostResult::Status::Invalid);
    EXPECT_EQ(logger.hostWrite(4, b, 1, 0).status, HostResult::Status::Invalid);
    // The endpoint is valid here, so the refusal comes from the null buffer. Invalid differs from
    // Timeout, which a good read of the empty queue would give.
    EXPECT_EQ(logger.hostRead(kCmd, nullptr, 4, 0).status, HostResult::Status::Invalid);
}

}  // namespace
}  // namespace kvx::sim
