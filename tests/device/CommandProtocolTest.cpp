/*
 * Runs CommandProtocol over a real DeviceLink and a scripted backend, and checks the exact bytes
 * and time-outs that go out on the CMD pipe as well as the values and message boxes that come
 * back. A request passes from the protocol through the link to the backend, and a reply queued
 * there returns the same way. Replies and failures therefore have to be queued before the call
 * that meets them. Commands are only written, while requests also read a reply whose first byte
 * must match the request code. One parameter table drives the failure cases of the three requests.
 */
#include "device/CommandProtocol.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/RecordingEvents.h"
#include "ScriptedBackend.h"
#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "platform/WorkerEvents.h"
#include "support/ScriptedPrompts.h"

namespace kvx {
namespace {

using test::RecordingEvents;
using test::ScriptedBackend;
using Bytes = std::vector<std::uint8_t>;

class CommandProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(link.openPipes(), 0);
        // Opening the pipes may leave records of its own; clearing them lets a test treat the
        // first write or read as its own.
        backend.clearRecords();
    }
    // Queues one reply on the CMD pipe. Call it before the request that is to read it, once for
    // each request.
    void reply(Bytes bytes) { backend.queueRead(logger::Pipe::Cmd, ScriptedBackend::replyWith(std::move(bytes))); }
    // Reduces the recorded writes to their bytes, in sending order and whatever the pipe. Tests
    // that care about the pipe or the time-out look at the backend's records directly.
    std::vector<Bytes> sent() const {
        std::vector<Bytes> records;
        for (const auto& w : backend.writes()) records.push_back(w.data);
        return records;
    }

    // The declaration order matters: the link is built from the three members above it and the
    // protocol from the link, and destruction runs the other way round.
    ScriptedBackend backend;
    ScriptedPrompts prompts;
    RecordingEvents sink;
    DeviceLink link{backend, prompts, &sink};
    CommandProtocol protocol{link, prompts};
};

// --- commands -------------------------------------------------------------------

TEST_F(CommandProtocolTest, StreamCommandSendsOneOrZeroWithTheCommandTimeout) {
    EXPECT_TRUE(protocol.startStopStream(true));
    EXPECT_TRUE(protocol.startStopStream(false));
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x41, 0x01}, {0x41, 0x00}}));
    for (const auto& w : backend.writes()) {
        EXPECT_EQ(w.endpoint, logger::Pipe::Cmd);
        EXPECT_EQ(w.timeoutMs, 1000u);
    }
    EXPECT_TRUE(backend.reads().empty());  // commands are not answered
}

TEST_F(CommandProtocolTest, FailedCommandWriteReturnsFalseWithoutMessage) {
    // A failure without an argument leaves the device present, so the link stays connected. A
    // failed command shows no box, unlike a failed request.
    backend.queueWriteResult(logger::Pipe::Cmd, ScriptedBackend::failure());
    EXPECT_FALSE(protocol.startStopStream(true));
    EXPECT_TRUE(prompts.messageTexts().empty());
    EXPECT_TRUE(link.isConnected());
}

TEST_F(CommandProtocolTest, ChannelModeSendsOnlyValidCounts) {
    for (int count : {1, 2, 4, 8}) EXPECT_TRUE(protocol.setChannelMode(count)) << count;
    // 256 + 4 would turn into a valid 4 if the count were cut to one byte before the check.
    for (int count : {0, 3, 5, 6, 7, 9, -1, 256 + 4}) EXPECT_FALSE(protocol.setChannelMode(count)) << count;
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x43, 1}, {0x43, 2}, {0x43, 4}, {0x43, 8}}));
}

TEST_F(CommandProtocolTest, ChannelRangeChecksBothArgumentsBeforeSending) {
    struct Case {
        int channel, code;
        bool sent;
    };
    // The rows sit on the limits: channels 0 and 8 pass while -1 and 9 fail, and codes 1 and 4
    // pass while 0 and 5 fail.
    const Case cases[] = {{1, 1, true},  {8, 4, true},  {3, 2, true},  {0, 1, true},  {9, 1, false},
                          {1, 0, false}, {1, 5, false}, {-1, 1, false}, {8, -3, false}};
    for (const Case& c : cases) {
        backend.clearRecords();
        EXPECT_EQ(protocol.setChannelRange(c.channel, c.code), c.sent) << c.channel << "/" << c.code;
        if (c.sent) {
            EXPECT_EQ(sent(), (std::vector<Bytes>{{0x45, static_cast<std::uint8_t>(c.channel),
                                                   static_cast<std::uint8_t>(c.code)}}));
        } else {
            EXPECT_TRUE(sent().empty());
        }
    }
}

TEST_F(CommandProtocolTest, NothingIsSentWhileNotConnected) {
    link.closePipes();
    // Starts non-zero, so that the 0 expected below proves the output is cleared even when nothing
    // could be sent.
    std::uint16_t word = 0xFFFF;
    EXPECT_FALSE(protocol.startStopStream(true));
    EXPECT_FALSE(protocol.setChannelMode(8));
    EXPECT_FALSE(protocol.setChannelRange(1, 1));
    EXPECT_EQ(protocol.GetUSBFWVersion(), 0);
    EXPECT_FALSE(protocol.GetChDiv(word));
    EXPECT_EQ(word, 0);
    EXPECT_EQ(protocol.GetKVXSerialNumber(), "");
    EXPECT_TRUE(backend.writes().empty());
    EXPECT_TRUE(prompts.messageTexts().empty());
}

// --- requests -------------------------------------------------------------------

TEST_F(CommandProtocolTest, FirmwareVersionIsHighTimes256PlusLowAndShownLowFirst) {
    // Echo, high byte, low byte: 2 * 256 + 5 gives 0x0205, while the box shows the low byte first,
    // as 5.2.
    reply({0x00, 0x02, 0x05});
    EXPECT_EQ(protocol.GetUSBFWVersion(), 0x0205);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x00}}));
    const auto w = backend.writes().at(0);
    EXPECT_EQ(w.timeoutMs, 10000u);
    EXPECT_EQ(backend.reads().at(0).length, 3u);
    EXPECT_EQ(backend.reads().at(0).timeoutMs, 10000u);

    // showFirmwareVersion sends a request of its own, so it needs a second reply.
    reply({0x00, 0x02, 0x05});
    protocol.showFirmwareVersion();
    const auto shown = prompts.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "USB Firmware Version 5.2");
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);
}

TEST_F(CommandProtocolTest, FirmwareBoxIsNotShownWhenTheRequestFails) {
    reply({0x07, 0x02, 0x05});  // wrong echo: a silent failure
    protocol.showFirmwareVersion();
    EXPECT_TRUE(prompts.messageTexts().empty());
}

// One row of the failure table: which request is made, what the backend does to it, and which
// message must appear.
struct RequestFailure {
    const char* name;
    int request;  // 0 firmware, 1 dividers, 2 serial
    std::optional<ScriptedBackend::Reply> read;  // none: the write fails
    const char* message;                         // nullptr: silent
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const RequestFailure& c, std::ostream* os) { *os << c.name; }

// The base fixture is a plain Test, so the parameter comes in through WithParamInterface; the link
// is already open when the test body starts.
class RequestFailureTest : public CommandProtocolTest, public ::testing::WithParamInterface<RequestFailure> {};

TEST_P(RequestFailureTest, GivesTheFailureValue) {
    const RequestFailure& c = GetParam();
    if (c.read) {
        backend.queueRead(logger::Pipe::Cmd, *c.read);
    } else {
        backend.queueWriteResult(logger::Pipe::Cmd, ScriptedBackend::failure());
    }
    switch (c.request) {
    case 0: EXPECT_EQ(protocol.GetUSBFWVersion(), 0); break;
    case 1: {
        std::uint16_t word = 0x1234;
        EXPECT_FALSE(protocol.GetChDiv(word));
        EXPECT_EQ(word, 0);
        break;
    }
    // A request that fails on an open link gives this placeholder, whereas a closed link gives an
    // empty string.
    default: EXPECT_EQ(protocol.GetKVXSerialNumber(), "KVX-?~????"); break;
    }
    if (c.message) {
        EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{c.message});
    } else {
        EXPECT_TRUE(prompts.messageTexts().empty());
    }
}

// Builds a full 42-byte reply: the echo, 0x55, then up to 40 characters of text. The rest stays
// zero and so ends a shorter text; a longer one would be written past the end of the vector.
Bytes serialReply(std::uint8_t echo, std::string_view text) {
    Bytes bytes(42, 0);
    bytes[0] = echo;
    bytes[1] = 0x55;
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

// The number closing each message is the link's transaction result: 2 for a short reply, 3 for a
// failed write, 4 for a failed read. A wrong echo is silent. SerialShort holds 41 bytes of value
// 1, so its echo matches and only the length is wrong.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestFailureTest,
    ::testing::Values(
        RequestFailure{"FirmwareWrongEcho", 0, ScriptedBackend::replyWith({0x01, 2, 5}), nullptr},
        RequestFailure{"FirmwareShort", 0, ScriptedBackend::replyWith({0x00, 2}),
                       "USB Operation Failed.\r\nFunction: GetUSBFWVersion() returned: 2"},
        RequestFailure{"FirmwareWriteFails", 0, std::nullopt,
                       "USB Operation Failed.\r\nFunction: GetUSBFWVersion() returned: 3"},
        RequestFailure{"FirmwareReadFails", 0, ScriptedBackend::failure(),
                       "USB Operation Failed.\r\nFunction: GetUSBFWVersion() returned: 4"},
        RequestFailure{"DividersWrongEcho", 1, ScriptedBackend::replyWith({0x45, 0xE4, 0}), nullptr},
        RequestFailure{"DividersShort", 1, ScriptedBackend::replyWith({0x46}),
                       "USB Operation Failed.\r\nCMD Function: GetChDiv() returned: 2"},
        RequestFailure{"DividersReadFails", 1, ScriptedBackend::failure(),
                       "USB Operation Failed.\r\nCMD Function: GetChDiv() returned: 4"},
        RequestFailure{"SerialWrongEcho", 2, ScriptedBackend::replyWith(serialReply(0x02, "ABC")), nullptr},
        RequestFailure{"SerialShort", 2, ScriptedBackend::replyWith(Bytes(41, 1)),
                       "USB Operation Failed.\r\nCMD Function: GetKVXSerialNumber() returned: 2"},
        RequestFailure{"SerialWriteFails", 2, std::nullopt,
                       "USB Operation Failed.\r\nCMD Function: GetKVXSerialNumber() returned: 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandProtocolTest, DividerWordGivesTwoBitsPerChannel) {
    reply({0x46, 0xE4, 0x00});
    std::uint16_t word = 0;
    ASSERT_TRUE(protocol.getChannelDividers(word));
    EXPECT_EQ(word, 0x00E4);
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x46, 0x03}}));
    // 0xE4 is 11 10 01 00 in binary. Read from the lowest bits, channels 0 to 3 get codes 0, 1, 2
    // and 3; the zero high byte gives code 0 to the other four.
    const double expected[8] = {0.2, 0.5, 2.0, 5.0, 0.2, 0.2, 0.2, 0.2};
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_DOUBLE_EQ(logger::voltsPerDivOfDividerCode(logger::dividerCodeOf(word, channel)), expected[channel]) << channel;
}

TEST_F(CommandProtocolTest, DividerWordIsLittleEndian) {
    reply({0x46, 0x00, 0xC0});
    std::uint16_t word = 0;
    ASSERT_TRUE(protocol.GetChDiv(word));
    // 0x00 + 0xC0 * 256 is 0xC000. Its top two bits are 11, so channel 7, counted from 0, has code
    // 3.
    EXPECT_EQ(word, 0xC000);
    EXPECT_DOUBLE_EQ(logger::voltsPerDivOfDividerCode(logger::dividerCodeOf(word, 7)), 5.0);
}

TEST_F(CommandProtocolTest, SerialNumberTextEndsAtZeroOrAfterFortyCharacters) {
    reply(serialReply(0x01, "KVX-4100-0042"));
    EXPECT_EQ(protocol.GetKVXSerialNumber(), "KVX-4100-0042");
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0x01, 0x2A}}));
    EXPECT_EQ(backend.reads().at(0).length, 42u);

    // Forty characters fill the reply to its last byte and leave no zero, so the length alone must
    // end the text.
    const std::string forty(40, 'S');
    reply(serialReply(0x01, forty));
    EXPECT_EQ(protocol.GetKVXSerialNumber(), forty);
}

TEST_F(CommandProtocolTest, SerialNumberBoxShowsTheTextOrThePlaceholder) {
    reply(serialReply(0x01, "SN\xE1"));  // 8-bit text: CP1250 0xE1 is U+00E1
    protocol.showSerialNumber();
    // The wrong echo makes this request fail, yet the box still appears with the placeholder,
    // unlike the firmware box.
    reply(serialReply(0x00, "SN"));
    protocol.showSerialNumber();
    const auto shown = prompts.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "SN\xC3\xA1");
    EXPECT_EQ(shown[1].text, "KVX-?~????");
    EXPECT_EQ(shown[1].icon, MessageIcon::Information);
}

TEST_F(CommandProtocolTest, DriverVersionNamesTheLibraryInUse) {
    // One byte per part, highest first: 0x01, 0x00, 0x1A and 0x00 read as 1.0.26.0.
    backend.version = 0x01001A00;
    EXPECT_EQ(protocol.driverVersionText(), "libusb Version: 1.0.26.0\r\n");
    protocol.showDriverVersion();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, MessageIcon::Information);
    EXPECT_EQ(CommandProtocol::firmwareVersionText(0xFF01), "USB Firmware Version 1.255");
}

TEST_F(CommandProtocolTest, UnplugDuringARequestShowsTheMessageAndReportsTheLoss) {
    // The write is the first step to meet the missing device, hence result 3 in the message.
    backend.unplug();
    EXPECT_EQ(protocol.GetUSBFWVersion(), 0);
    EXPECT_EQ(prompts.messageTexts(),
              std::vector<std::string>{"USB Operation Failed.\r\nFunction: GetUSBFWVersion() returned: 3"});
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 1), 1u);
    // The link is no longer connected: later requests fail at once, silently.
    std::uint16_t word;
    EXPECT_FALSE(protocol.GetChDiv(word));
    EXPECT_EQ(prompts.messageTexts().size(), 1u);
}

}  // namespace
}  // namespace kvx
