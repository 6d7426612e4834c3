/*
 * Checks the OBD pipe of SimulatedLogger: request text goes in as packets, passes through an
 * interpreter, and comes back as framed text that ends in a '>' prompt. A selection packet takes a
 * second path, in which the kept PIDs are polled while the data stream runs and the answers travel
 * inside the data packets. The helpers build the packets and join the answers, and a recording
 * interpreter and a settable clock replace the real ones where a test needs exact output or
 * timing. Interpreter state such as echo and the opened bus lasts between requests, so the order
 * of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PacketUnpacker.h"
#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
constexpr int kCmd = lg::endpointNumber(lg::Pipe::Cmd);
constexpr int kData = lg::endpointNumber(lg::Pipe::Data);
constexpr int kObd = lg::endpointNumber(lg::Pipe::Obd);

class ObdPipe : public ::testing::Test {
protected:
    // Frames the text behind a type byte and a length byte. The caller supplies the line end,
    // because a request without one stays pending. The result is returned rather than asserted, so
    // each test decides how to treat a refusal.
    HostResult request(const std::string& text) {
        std::vector<std::uint8_t> packet{lg::kObdRequest, static_cast<std::uint8_t>(text.size())};
        packet.insert(packet.end(), text.begin(), text.end());
        return logger.hostWrite(kObd, packet.data(), static_cast<std::uint32_t>(packet.size()), 1000);
    }
    void select(std::initializer_list<std::uint8_t> pids) {
        // Slots that the caller does not fill stay 0, which the poll skips. The list may hold at
        // most eight PIDs, one for each slot.
        std::array<std::uint8_t, lg::kObdSelectionLength> packet{lg::kObdSelection, 8};
        std::size_t at = lg::kObdHeaderBytes;
        for (std::uint8_t pid : pids) packet[at++] = pid;
        ASSERT_TRUE(logger.hostWrite(kObd, packet.data(), static_cast<std::uint32_t>(packet.size()), 1000).ok());
    }
    // Reads OBD packets until the prompt (or `maxPackets`), checking their framing.
    std::string answer(int maxPackets = 20) {
        std::string text;
        // Stops at the first prompt, after maxPackets, or when a read finds nothing for 50 ms. A
        // missing prompt therefore gives partial text instead of a hang, and answer(1) fetches a
        // single packet.
        for (int i = 0; i < maxPackets && text.find('>') == std::string::npos; ++i) {
            std::uint8_t packet[64];
            const HostResult r = logger.hostRead(kObd, packet, sizeof packet, 50);
            if (!r.ok()) break;
            EXPECT_GE(r.bytes, 2u);
            EXPECT_LE(r.bytes, 64u);
            ++packets;
            text.append(reinterpret_cast<const char*>(packet + 2), r.bytes - 2);
        }
        return text;
    }
    void command(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> record(bytes);
        ASSERT_TRUE(logger.hostWrite(kCmd, record.data(), static_cast<std::uint32_t>(record.size()), 1000).ok());
    }

    SimulatedLogger logger;
    // Runs on over all calls of answer() in a test, so it can tell how many packets a long output
    // took.
    int packets = 0;
};

TEST_F(ObdPipe, RequestIsEchoedAnsweredAndPrompted) {
    ASSERT_TRUE(request("0100\r\n").ok());
    // The first request that needs the bus reports SEARCHING... before its answer; the later ones
    // in this test find the bus open and go without it.
    EXPECT_EQ(answer(), "0100\r\nSEARCHING...\r\n41 00 BE 3F B8 11 \r\n\r\n>");
    ASSERT_TRUE(request("010D\r\n").ok());
    EXPECT_EQ(answer(), "010D\r\n41 0D 00 \r\n\r\n>");
    ASSERT_TRUE(request("010c\r\n").ok());
    const std::string rpm = answer();
    ASSERT_EQ(rpm.substr(0, 12), "010c\r\n41 0C ");
    // The echo and "41 0C " take 12 characters, so the two hex bytes stand at 12 and 15. The value
    // counts quarter turns per minute: "0D 48" is 13 * 256 + 72 = 3400, or 850 rpm. The tolerance
    // allows for an engine speed that varies.
    const int quarter = std::stoi(rpm.substr(12, 2), nullptr, 16) * 256 + std::stoi(rpm.substr(15, 2), nullptr, 16);
    EXPECT_NEAR(quarter / 4.0, 850.0, 25.0);
}

TEST_F(ObdPipe, AtCommandsAndUnknownRequests) {
    struct Case {
        const char* request;
        const char* output;
    };
    // The cases share one logger and run in this order; moving the bus requests ahead of "atsp6"
    // would change their expected output.
    const Case cases[] = {
        {"atpc\r\n", "atpc\r\nOK\r\n\r\n>"},
        {"atsp6\r\n", "atsp6\r\nOK\r\n\r\n>"},
        {"ati\r\n", "ati\r\nELM327 v1.5\r\n\r\n>"},
        {"atxyz\r\n", "atxyz\r\n?\r\n\r\n>"},
        {"hello\r\n", "hello\r\n?\r\n\r\n>"},
        {"0\r\n", "0\r\n?\r\n\r\n>"},
        {"0199\r\n", "0199\r\nNO DATA\r\n\r\n>"},  // the bus is open after "atsp6",
        {"03\r\n", "03\r\n43 01 01 33 \r\n\r\n>"},
        {"04\r\n", "04\r\n44 \r\n\r\n>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(request(c.request).ok());
        EXPECT_EQ(answer(), c.output) << c.request;
    }
}

TEST_F(ObdPipe, RequestSplitOverPacketsIsOneRequest) {
    ASSERT_TRUE(request("01").ok());
    // Without a line end there is neither an echo nor an answer, so this read waits out its 50 ms
    // and returns nothing.
    EXPECT_EQ(answer(1), "");
    ASSERT_TRUE(request("0D\r\n").ok());
    EXPECT_EQ(answer(), "010D\r\nSEARCHING...\r\n41 0D 00 \r\n\r\n>");
}

TEST_F(ObdPipe, LongOutputComesInPacketsOfAtMost62Characters) {
    // Three requests in one packet give more output than one packet holds.
    ASSERT_TRUE(request("0100\r\n0101\r\n0120\r\n0105\r\n").ok());
    std::string all;
    // Prompts are counted in the joined text because one packet may hold the end of one answer and
    // the start of the next. The first two answers alone have 43 + 29 = 72 characters, more than
    // the 62 that fit in a packet.
    for (int prompts = 0; prompts < 4;) {
        const std::string part = answer(1);
        ASSERT_FALSE(part.empty());
        all += part;
        prompts = static_cast<int>(std::count(all.begin(), all.end(), '>'));
    }
    EXPECT_GE(packets, 2);
    EXPECT_NE(all.find("41 01 81 07 65 05 \r\n"), std::string::npos);
    EXPECT_NE(all.find("41 20 80 02 20 00 \r\n"), std::string::npos);
    EXPECT_NE(all.find("\r\n41 05 "), std::string::npos);
}

// Records what the logger hands to its interpreter and answers with fixed text.
class RecordingInterpreter final : public ObdInterpreter {
public:
    void receive(std::string_view bytes, double, InterpreterOutput& out) override {
        received += bytes;
        // 101 characters do not fit in one packet: 62 go into the first and 39 into the second,
        // which with two header bytes each gives sizes of 64 and 41.
        out.put(std::string(100, 'x') + ">");
    }
    void poll(std::uint8_t pid, double, InterpreterOutput& out) override {
        polled.push_back(pid);
        out.put("p\n");
    }
    void reset() override { ++resets; }
    std::string received;
    std::vector<std::uint8_t> polled;
    int resets = 0;
};

TEST_F(ObdPipe, InterpreterGetsTheRequestBytesAndItsOutputIsFramed) {
    auto owned = std::make_unique<RecordingInterpreter>();
    // Taken before the move, since owned is empty afterwards. The reference is good for as long as
    // the logger keeps this interpreter.
    RecordingInterpreter& interpreter = *owned;
    logger.setInterpreter(std::move(owned));
    const std::uint8_t packet[] = {lg::kObdRequest, 3, 'a', '\r', '\n', 'Z', 'Z'};  // bytes past n are not text
    ASSERT_TRUE(logger.hostWrite(kObd, packet, sizeof packet, 0).ok());
    EXPECT_EQ(interpreter.received, "a\r\n");
    std::vector<std::uint32_t> sizes;
    std::string text;
    std::uint8_t in[64];
    // Reads with no waiting until nothing is left; the failing read ends the loop.
    for (HostResult r; (r = logger.hostRead(kObd, in, 64, 0)).ok();) {
        sizes.push_back(r.bytes);
        EXPECT_EQ(in[1], r.bytes - 2);
        text.append(reinterpret_cast<const char*>(in + 2), r.bytes - 2);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{64, 41}));
    EXPECT_EQ(text, std::string(100, 'x') + ">");

    // The poll goes round the non-zero PIDs of the selection, about every 50 ms of stream.
    select({0, 0x0C, 0x0D, 0, 0, 0, 0x05, 0});
    logger.setUnpaced(true);
    command({0x41, 1});
    std::vector<std::uint8_t> data(lg::kPacketSize);
    // Eight intervals' worth of packets guarantees at least seven polls, wherever in an interval
    // the first one falls. That is more than two rounds of the three PIDs, enough to show the
    // order repeating.
    const int packetsRead = 8 * static_cast<int>(SimulatedLogger::kPollIntervalPackets);
    for (int i = 0; i < packetsRead; ++i) ASSERT_TRUE(logger.hostRead(kData, data.data(), lg::kPacketSize, 1000).ok());
    ASSERT_GE(interpreter.polled.size(), 7u);
    for (std::size_t i = 0; i < interpreter.polled.size(); ++i)
        EXPECT_EQ(interpreter.polled[i], (std::array<std::uint8_t, 3>{0x0C, 0x0D, 0x05}[i % 3])) << i;

    logger.unplug();
    logger.replug();
    // Unplugging wipes the selection, so a host must send it again after a replug.
    EXPECT_EQ(logger.keptPids(), (std::array<std::uint8_t, 8>{}));
    EXPECT_GE(interpreter.resets, 1);
}

TEST_F(ObdPipe, SilentInterpreterNeverAnswers) {
    logger.setFaults({.silentInterpreter = true});
    // The write still succeeds, so a host notices a silent interpreter just by the missing answer.
    ASSERT_TRUE(request("0100\r\n").ok());
    std::uint8_t packet[64];
    EXPECT_EQ(logger.hostRead(kObd, packet, 64, 30).status, HostResult::Status::Timeout);
    logger.setFaults({});
    ASSERT_TRUE(request("0100\r\n").ok());
    EXPECT_NE(answer().find('>'), std::string::npos);
}

TEST_F(ObdPipe, SlowAnswerArrivesWhenTheInterpreterClockReachesIt) {
    double now = 0.0;
    // The logger reads now through the reference, so assigning to it moves the interpreter's time
    // without any sleeping.
    logger.setInterpreterClock([&now] { return now; });
    Scenario scenario = Scenario::benchCar();
    scenario.vehicle.quirks.answerDelay = 15.5;
    logger.setScenario(scenario);
    ASSERT_TRUE(request("0100\r\n").ok());
    // The echo is not subject to the delay. The answer to a request made at 0 is due at 15.5:
    // absent at 15.4, present at exactly 15.5.
    EXPECT_EQ(answer(2), "0100\r\n");
    now = 15.4;
    std::uint8_t packet[64];
    EXPECT_EQ(logger.hostRead(kObd, packet, 64, 0).status, HostResult::Status::Timeout);
    now = 15.5;
    EXPECT_EQ(answer(), "SEARCHING...\r\n41 00 BE 3F B8 11 \r\n\r\n>");
    // The scenario's car reaches the interpreter: its stored code, framed for CAN.
    ASSERT_TRUE(request("ate0\r\n").ok());
    EXPECT_EQ(answer(), "ate0\r\nOK\r\n\r\n>");
    ASSERT_TRUE(request("03\r\n").ok());
    // The request was made at 15.5, so its answer is due at 31 and 40 is past that. Neither an
    // echo nor SEARCHING... appears, as echo is now off and the bus already open.
    now = 40.0;
    EXPECT_EQ(answer(), "43 01 01 33 \r\n\r\n>");
}

TEST_F(ObdPipe, SelectionIsKeptAndPolledIntoTheSideChannel) {
    select({0x0C, 0x00, 0x0D, 0, 0, 0, 0, 0x05});
    EXPECT_EQ(logger.keptPids(), (std::array<std::uint8_t, 8>{0x0C, 0, 0x0D, 0, 0, 0, 0, 0x05}));
    // A counting signal on the one active channel gives every sample a known value, so
    // side-channel characters spilling into sample bits would show at once.
    logger.setSignal(0, {SignalTerm{.waveform = Waveform::Sequence}});
    logger.setUnpaced(true);
    command({0x43, 1});
    command({0x41, 1});
    std::string side;
    std::vector<std::uint8_t> packet(lg::kPacketSize);
    std::uint16_t next = 0;
    // 40 packets are about 287 ms of stream, or more than five poll intervals, so each of the
    // three PIDs gets its turn. The text is joined first because an answer can be spread over
    // several packets.
    for (int i = 0; i < 40; ++i) {
        const HostResult r = logger.hostRead(kData, packet.data(), lg::kPacketSize, 1000);
        ASSERT_TRUE(r.ok());
        const test::UnpackedPacket p = test::unpackPacket(packet.data());
        side += p.sideText();
        // The characters take byte 63 only: the samples around them are intact.
        for (std::uint16_t reading : p.readings) {
            ASSERT_EQ(reading, next) << "packet " << i;
            next = sequenceReading(next + 1u);
        }
    }
    // Lines of the three kept PIDs, in turn; PID 0 entries are skipped.
    const auto rpm = side.find("\r\n41 0C ");
    // This pattern leaves out the echoed request, since SEARCHING... may stand between the echo
    // and the first answer.
    const auto speed = side.find("010D\r\n41 0D 00 \r\n");
    const auto coolant = side.find("0105\r\n41 05 ");
    ASSERT_NE(rpm, std::string::npos) << side;
    ASSERT_NE(speed, std::string::npos);
    ASSERT_NE(coolant, std::string::npos);
    EXPECT_LT(rpm, speed);
    EXPECT_LT(speed, coolant);
    // A polled PID 0 would have shown up as the request "0100".
    EXPECT_EQ(side.find("0100"), std::string::npos);
    // Nothing reaches the OBD pipe from the poll.
    std::uint8_t obd[64];
    EXPECT_EQ(logger.hostRead(kObd, obd, 64, 0).status, HostResult::Status::Timeout);
}

TEST_F(ObdPipe, SideChannelIsEmptyWithoutSelectionOrWithSilentInterpreter) {
    logger.setUnpaced(true);
    command({0x41, 1});
    std::vector<std::uint8_t> packet(lg::kPacketSize);
    // Round 0 streams with no selection, round 1 with a selection but a silent interpreter. Each
    // lasts 20 packets, about 143 ms, long enough for polls to fall due.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            select({0x0C});
            logger.setFaults({.silentInterpreter = true});
        }
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(logger.hostRead(kData, packet.data(), lg::kPacketSize, 1000).ok());
            EXPECT_EQ(test::unpackPacket(packet.data()).sideText(), "") << round;
        }
    }
}

TEST_F(ObdPipe, ShortAndMalformedPacketsAreHarmless) {
    const std::uint8_t one[] = {lg::kObdRequest};
    EXPECT_TRUE(logger.hostWrite(kObd, one, 1, 0).ok());
    const std::uint8_t lying[] = {lg::kObdRequest, 60, 'a', 't', 'i', '\r'};  // length byte too large
    EXPECT_TRUE(logger.hostWrite(kObd, lying, sizeof lying, 0).ok());
    // The text ends where the packet ends, whatever the length byte claims, and a carriage return
    // alone completes the request.
    EXPECT_EQ(answer(), "ati\r\nELM327 v1.5\r\n\r\n>");
    const std::uint8_t shortSelection[] = {lg::kObdSelection, 8, 0x0C};
    EXPECT_TRUE(logger.hostWrite(kObd, shortSelection, sizeof shortSelection, 0).ok());
    // A selection packet that is too short is ignored as a whole; its one PID is not kept.
    EXPECT_EQ(logger.keptPids(), (std::array<std::uint8_t, 8>{}));
    std::uint8_t tiny[1];
    ASSERT_TRUE(request("ati\r\n").ok());
    // A buffer with no room for the two header bytes gets a time-out although an answer is
    // waiting.
    EXPECT_EQ(logger.hostRead(kObd, tiny, 1, 0).status, HostResult::Status::Timeout);
}

}  // namespace
}  // namespace kvx::sim
