/*
 * Checks the data pipe of SimulatedLogger as a host sees it: how volts become readings, how
 * packets are paced, queued, lost, split or cut short, and what an unplug does to a waiting
 * reader. A test sets the logger up with direct setters and with records on the Cmd endpoint,
 * starts the stream with {0x41, 1}, then reads the Data endpoint and decodes the bytes with
 * unpackPacket. The counting sequence scenario makes lost or repeated samples visible as a jump in
 * the readings. Unpaced mode ties packet production to the reads, while the paced tests run
 * against the steady clock and therefore compare with margins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "PacketUnpacker.h"
#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
using test::unpackPacket;
using test::UnpackedPacket;
constexpr int kCmd = lg::endpointNumber(lg::Pipe::Cmd);
constexpr int kData = lg::endpointNumber(lg::Pipe::Data);

// A term with nothing but an offset serves as a constant input, so the expected reading depends on
// this one value.
SignalTerm dc(double volts) {
    SignalTerm t;
    t.offset = volts;
    return t;
}

class DataPipe : public ::testing::Test {
protected:
    // A refused write makes ASSERT_TRUE leave just this helper. The calling test carries on, so
    // failures after it may be the consequence of a command that was not accepted.
    void command(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> record(bytes);
        ASSERT_TRUE(logger.hostWrite(kCmd, record.data(), static_cast<std::uint32_t>(record.size()), 1000).ok());
    }
    // One packet, or an empty optional-like result with bytes == 0.
    HostResult readPacket(std::uint32_t timeoutMs = 1000) {
        // The buffer has room for one packet and is reused by each call, so a packet must be
        // decoded or copied before the next read overwrites it.
        return logger.hostRead(kData, packet.data(), static_cast<std::uint32_t>(packet.size()), timeoutMs);
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. After a failed read
    // the buffer is decoded all the same, so the result may hold an earlier packet's readings.
    UnpackedPacket nextPacket() {
        const HostResult r = readPacket();
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.bytes, lg::kPacketSize);
        return unpackPacket(packet.data());
    }

    SimulatedLogger logger{Scenario::sequence()};
    // Spelled with parentheses to get kPacketSize zero bytes; braces would ask for a list holding
    // that one value.
    std::vector<std::uint8_t> packet = std::vector<std::uint8_t>(lg::kPacketSize);
};

// Outside a stream a read runs into its time-out even in unpaced mode. The final read waits 0 ms,
// so it also shows that the STOP leaves no packet behind to be fetched.
TEST_F(DataPipe, NoPacketsUntilTheStreamStarts) {
    logger.setUnpaced(true);
    EXPECT_EQ(readPacket(30).status, HostResult::Status::Timeout);
    command({0x41, 1});
    EXPECT_TRUE(readPacket().ok());
    command({0x41, 0});
    EXPECT_EQ(readPacket(0).status, HostResult::Status::Timeout);
}

TEST_F(DataPipe, DcInputsDecodeToTheirReadingInEveryRange) {
    // reading = 256 + round(volts / step), step = vpd / 32, clipped to 0..511.
    struct Case {
        std::uint8_t code;
        double volts;
        std::uint16_t reading;
    };
    // Code 3 has a step of 2 / 32 = 0.0625 V, so 13.8 V is 220.8 steps, rounded to 221, and reads
    // 477. With code 4 the step is 0.15625 V: 39.84375 V is exactly 255 steps and reaches 511
    // without clipping, while 100 V is clipped to it. The last two cases sit on either side of
    // half a step of code 2: 0.4992 rounds to 0 and 0.5056 to 1.
    const Case cases[] = {
        {1, 0.0, 256},   {1, 0.5, 336},   {1, -0.25, 216},  {1, 5.0, 511},   {1, -5.0, 0},
        {2, 1.0, 320},   {2, -1.0, 192},  {3, 13.8, 477},   {3, -2.0, 224},  {4, 13.8, 344},
        {4, 39.84375, 511}, {4, -40.0, 0}, {4, 100.0, 511}, {2, 0.0078, 256}, {2, 0.0079, 257},
    };
    logger.setUnpaced(true);
    command({0x43, 8});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        logger.setSignal(static_cast<int>(i % 8), {dc(c.volts)});
        // The channel in this record counts from 1, whereas setSignal counts from 0.
        command({0x45, static_cast<std::uint8_t>(i % 8 + 1), c.code});
        // One packet checks up to eight cases, one per channel. The 15 cases make a batch of 8 and
        // a batch of 7, the latter flushed by the second condition. Stopping after the packet lets
        // the next batch set its signals and ranges before any of its samples are taken.
        if (i % 8 == 7 || i + 1 == std::size(cases)) {
            command({0x41, 1});
            const UnpackedPacket p = nextPacket();
            command({0x41, 0});
            // Starts at the first case of the batch: for i = 14 that is 14 - 6 = 8. Samples are
            // interleaved by channel, so case j owns the readings j % 8, j % 8 + 8 and so on.
            for (std::size_t j = i - i % 8; j <= i; ++j)
                for (std::size_t k = j % 8; k < lg::kSamplesPerPacket; k += 8)
                    ASSERT_EQ(p.readings[k], cases[j].reading) << "case " << j << " sample " << k;
        }
    }
}

TEST_F(DataPipe, InfiniteAndUndefinedSignalsStayInsideTheReadingRange) {
    logger.setUnpaced(true);
    // Each term's own value overflows: offset and amplitude of 1e308 at full shape.
    const auto overflowing = [](double sign) {
        SignalTerm t;
        t.waveform = Waveform::Pulse;
        t.duty = 1.0;
        // A duty of 1 keeps the pulse at its full amplitude, so offset plus amplitude is 2e308,
        // beyond the largest double of about 1.8e308, and becomes infinite.
        t.offset = t.amplitude = sign * 1e308;
        return t;
    };
    logger.setSignal(0, {overflowing(1)});                     // +inf
    logger.setSignal(1, {overflowing(-1)});                    // -inf
    logger.setSignal(2, {overflowing(1), overflowing(-1)});    // inf - inf
    SignalTerm fast;
    fast.waveform = Waveform::Teeth;
    fast.amplitude = 1.0;
    fast.frequency = 1e308;  // its cycle count overflows
    logger.setSignal(3, {fast});
    command({0x41, 1});
    const UnpackedPacket p = nextPacket();
    // Infinities end at the two limits of the reading range. The undefined inf - inf has no side
    // to be clipped to and reads 256, the same as 0 V.
    EXPECT_EQ(p.readings[0], 511);
    EXPECT_EQ(p.readings[1], 0);
    EXPECT_EQ(p.readings[2], 256);
    EXPECT_EQ(p.readings[3 + 8 * 100], 256);
}

TEST_F(DataPipe, SineDecodesToItsSamples) {
    // 1 channel at 2 V/div, 3 V amplitude around 1 V, 1 kHz: sample k at k / 500000 s.
    SignalTerm sine;
    sine.waveform = Waveform::Sine;
    sine.amplitude = 3.0;
    sine.offset = 1.0;
    sine.frequency = 1000.0;
    Scenario s;
    // The channel count and the range come into force through setScenario, so the test needs no
    // 0x43 or 0x45 record before the START.
    s.channelCount = 1;
    s.channels[0] = {"sine", lg::kRangeCode2V, {sine}};
    logger.setScenario(s);
    logger.setUnpaced(true);
    command({0x41, 1});
    const UnpackedPacket p = nextPacket();
    for (std::size_t k = 0; k < lg::kSamplesPerPacket; ++k) {
        const double volts = 1.0 + 3.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(k) / 500000.0);
        const double expected = 256.0 + volts / 0.0625;
        // Rounding to the nearest step costs at most 0.5, and the extra 0.01 absorbs
        // floating-point error. The signal runs from -2 V to 4 V, which is 224 to 320, so clipping
        // plays no part.
        ASSERT_NEAR(p.readings[k], expected, 0.51) << k;
    }
}

TEST_F(DataPipe, SequenceRunsOnAcrossPacketsAndChannelModes) {
    logger.setUnpaced(true);
    // Each channel has its own counter, which moves just when that channel is sampled and survives
    // both the STOP and a change of mode. Three packets of 3584 samples in mode 8 take 1344 from
    // each channel, so channel 0 enters mode 1 at 1344 % 509 = 326, and channels left out of a
    // mode resume where they stopped.
    std::array<std::uint64_t, 8> expected{};  // next counter value of each channel
    for (int n : {8, 1, 2, 4, 8, 2}) {
        command({0x43, static_cast<std::uint8_t>(n)});
        command({0x41, 1});
        for (int packetIndex = 0; packetIndex < 3; ++packetIndex) {
            const UnpackedPacket p = nextPacket();
            for (std::size_t k = 0; k < lg::kSamplesPerPacket; ++k) {
                const std::size_t ch = k % static_cast<std::size_t>(n);
                ASSERT_EQ(p.readings[k], expected[ch] % 509) << "mode " << n << " sample " << k;
                ++expected[ch];
            }
        }
        command({0x41, 0});
    }
}

TEST_F(DataPipe, PacingAtSpeedOneAndFaster) {
    // 7168 us per packet: 139.5 packets per second at speed 1. The count of
    // produced packets follows the clock whatever the reader does; every one of
    // them is either delivered or counted as lost.
    // The clock is read on both sides of the START and the STOP, so the packets
    // due lie between what the shortest and the longest possible stream give,
    // however long this thread is kept from running on a loaded machine.
    struct Run {
        std::uint64_t produced, delivered, lost;
        double fewest, most;
    };
    const auto run = [this](double speed, std::chrono::milliseconds span) {
        using Clock = std::chrono::steady_clock;
        logger.setSpeedFactor(speed);
        // The counters are compared with their values before the START because both runs share one
        // logger.
        const std::uint64_t produced0 = logger.packetsProduced(), lost0 = logger.packetsLost();
        std::uint64_t delivered = 0;
        const auto startBefore = Clock::now();
        command({0x41, 1});
        const auto startAfter = Clock::now();
        while (Clock::now() - startAfter < span)
            if (readPacket(20).ok()) ++delivered;
        // No read happens between this point and the STOP, so packets may still be waiting in the
        // FIFO. The counts are taken after the STOP, and the sum of delivered and lost holds just
        // when such leftovers count as lost.
        const auto stopBefore = Clock::now();
        command({0x41, 0});
        const auto stopAfter = Clock::now();
        const auto packetsIn = [speed](Clock::duration d) {
            return std::chrono::duration<double>(d).count() * speed * 1e6 / 7168.0;
        };
        // The shortest possible stream lies between the inner clock readings and the longest
        // between the outer ones. One packet of allowance on each side covers a packet that is
        // under way at either end.
        return Run{logger.packetsProduced() - produced0, delivered, logger.packetsLost() - lost0,
                   packetsIn(stopBefore - startAfter) - 1.0, packetsIn(stopAfter - startBefore) + 1.0};
    };
    for (const auto& [speed, span] : {std::pair{1.0, std::chrono::milliseconds(500)},
                                      std::pair{4.0, std::chrono::milliseconds(250)}}) {
        const Run r = run(speed, span);
        EXPECT_GE(static_cast<double>(r.produced), r.fewest) << "speed " << speed;
        EXPECT_LE(static_cast<double>(r.produced), r.most) << "speed " << speed;
        EXPECT_GE(r.produced, speed == 1.0 ? 68u : 138u);  // about 69.75 and 139.5
        EXPECT_EQ(r.delivered + r.lost, r.produced) << "speed " << speed;
        // A loose bound: a busy machine may make this thread miss packets, but a reader that polls
        // all the time should still get more than half of them.
        EXPECT_GT(r.delivered, r.produced / 2) << "speed " << speed;
    }
}

TEST_F(DataPipe, PacketsNotReadInTimeAreLostAndTheGapShows) {
    command({0x43, 1});
    logger.setSpeedFactor(10.0);  // 0.72 ms per packet
    command({0x41, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // ~55 packets due, the FIFO keeps 4
    std::vector<UnpackedPacket> got;
    // Reads the FIFO's content plus one packet produced after the pause. Of the 55 or so packets
    // due, about 51 are lost, which leaves room above the limit of 40.
    for (std::size_t i = 0; i < SimulatedLogger::kFifoPackets + 1; ++i) got.push_back(nextPacket());
    EXPECT_GT(logger.packetsLost(), 40u);
    // The kept packets are the oldest ones and follow each other; the next one jumps.
    for (std::size_t i = 0; i + 1 < SimulatedLogger::kFifoPackets; ++i)
        EXPECT_EQ((got[i].readings[0] + lg::kSamplesPerPacket) % 509, got[i + 1].readings[0]);
    // In one-channel mode a packet advances the sequence by 3584 % 509 = 21. A gap of m packets
    // shifts the first reading by a further 21 * m modulo 509, which vanishes just for multiples
    // of 509 packets, far more than are due here.
    const auto& last = got[SimulatedLogger::kFifoPackets - 1];
    const auto& after = got[SimulatedLogger::kFifoPackets];
    EXPECT_NE((last.readings[0] + lg::kSamplesPerPacket) % 509, after.readings[0]);
}

TEST_F(DataPipe, ADeepFifoKeepsEveryPacketOfAReaderThatFellBehind) {
    EXPECT_EQ(logger.fifoPackets(), SimulatedLogger::kFifoPackets);
    // At 0.72 ms per packet, 256 places absorb a pause of roughly 180 ms, well above the 40 ms
    // slept here.
    logger.setFifoPackets(256);
    EXPECT_EQ(logger.fifoPackets(), 256u);
    command({0x43, 1});
    logger.setSpeedFactor(10.0);  // 0.72 ms per packet
    command({0x41, 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // ~55 packets due, all kept
    std::uint16_t next = 0;
    for (int i = 0; i < 100; ++i) {
        const UnpackedPacket p = nextPacket();
        ASSERT_EQ(p.readings[0], next) << "packet " << i;
        // Carries the expectation from the last sample of one packet to the first of the next, so
        // a single dropped packet fails the following comparison.
        next = static_cast<std::uint16_t>((p.readings[lg::kSamplesPerPacket - 1] + 1) % 509);
    }
    EXPECT_EQ(logger.packetsLost(), 0u);
}

TEST(SimulatedLoggerFifo, DepthIsClippedToItsRange) {
    struct Case {
        std::size_t asked, kept;
    };
    // Zero is raised to one place, so the FIFO can always hold a packet, and a request above the
    // maximum is cut down to it.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{4, 4}, Case{SimulatedLogger::kMaxFifoPackets + 1,
                                                               SimulatedLogger::kMaxFifoPackets}}) {
        SimulatedLogger logger{Scenario::sequence()};
        logger.setFifoPackets(c.asked);
        EXPECT_EQ(logger.fifoPackets(), c.kept) << "asked " << c.asked;
    }
}

TEST_F(DataPipe, UnpacedModeNeverLosesAPacket) {
    logger.setUnpaced(true);
    command({0x43, 1});
    command({0x41, 1});
    std::uint16_t next = 0;
    for (int i = 0; i < 300; ++i) {
        const UnpackedPacket p = nextPacket();
        ASSERT_EQ(p.readings[0], next);
        next = static_cast<std::uint16_t>((p.readings[lg::kSamplesPerPacket - 1] + 1) % 509);
    }
    EXPECT_EQ(logger.packetsLost(), 0u);
    // 300 reads produce exactly 300 packets: nothing is produced ahead of the reader, so there is
    // nothing to lose.
    EXPECT_EQ(logger.packetsProduced(), 300u);
}

TEST_F(DataPipe, StalledPipeTimesOutAndRecovers) {
    logger.setUnpaced(true);
    command({0x41, 1});
    logger.setFaults({.dataStalled = true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readPacket(30).status, HostResult::Status::Timeout);
    // The stalled read has to wait out its time-out instead of failing at once; 25 of the 30 ms
    // are demanded, to leave some slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
    logger.setFaults({});
    // Clearing the fault is enough to get packets again; the stream was not stopped, so no new
    // START is sent.
    EXPECT_TRUE(readPacket().ok());
}

TEST_F(DataPipe, ShortPacketsAndShortReads) {
    logger.setUnpaced(true);
    command({0x41, 1});
    logger.setFaults({.dataPacketBytes = 4000});
    HostResult r = readPacket();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 4000u);
    logger.setFaults({});
    // A read never returns more than one packet; what a short buffer leaves of
    // a packet comes with the next read, as on a pipe.
    r = logger.hostRead(kData, packet.data(), 100, 100);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bytes, 100u);
    // Room for three packets, yet the first read gets just the rest of the packet begun above and
    // the second a single whole one. A host cannot collect several packets in one call.
    std::vector<std::uint8_t> big(3 * lg::kPacketSize);
    r = logger.hostRead(kData, big.data(), static_cast<std::uint32_t>(big.size()), 100);
    EXPECT_EQ(r.bytes, lg::kPacketSize - 100);
    r = logger.hostRead(kData, big.data(), static_cast<std::uint32_t>(big.size()), 100);
    EXPECT_EQ(r.bytes, lg::kPacketSize);
}

// A split packet comes in two reads: k bytes with a time-out, then exactly
// the rest, then whole packets again; the bytes joined are the packet the
// unsplit logger sends, and a stream stopped part-way starts whole again.
TEST(DataPipeSplit, APacketSplitAtKArrivesInTwoReadsThatJoinToTheWholePacket) {
    // The values cover both extremes of a split and both sides of a 64-byte boundary.
    for (std::uint32_t k : {1u, 63u, 64u, 2048u, 4095u}) {
        SCOPED_TRACE(k);
        SimulatedLogger plain{Scenario::sequence()};
        SimulatedLogger split{Scenario::sequence()};
        const std::uint8_t start[] = {0x41, 1};
        const std::uint8_t stop[] = {0x41, 0};
        std::vector<std::uint8_t> expected(lg::kPacketSize);
        std::vector<std::uint8_t> joined(lg::kPacketSize);
        for (SimulatedLogger* logger : {&plain, &split}) {
            logger->setUnpaced(true);
            ASSERT_TRUE(logger->hostWrite(kCmd, start, 2, 0).ok());
        }
        // With a split at every second packet, the loop meets split packets at i = 1 and i = 3.
        // Both loggers are read in step, so packet i of one must equal packet i of the other.
        split.setFaults({.dataSplitBytes = k, .dataSplitEvery = 2});
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(plain.hostRead(kData, expected.data(), lg::kPacketSize, 100).bytes, lg::kPacketSize);
            HostResult r = split.hostRead(kData, joined.data(), lg::kPacketSize, 100);
            if (i % 2 == 1) {
                // A time-out can come with bytes. The host has to keep these k bytes and append
                // the next read to them, or the packet is corrupted.
                EXPECT_EQ(r.status, HostResult::Status::Timeout);
                ASSERT_EQ(r.bytes, k);
                r = split.hostRead(kData, joined.data() + k, lg::kPacketSize, 100);
                EXPECT_TRUE(r.ok());
                ASSERT_EQ(r.bytes, lg::kPacketSize - k);
            } else {
                EXPECT_TRUE(r.ok());
                ASSERT_EQ(r.bytes, lg::kPacketSize);
            }
            EXPECT_EQ(joined, expected) << "packet " << i;
        }
        // Stopped after the first part of a split packet: the rest is discarded.
        ASSERT_EQ(plain.hostRead(kData, expected.data(), lg::kPacketSize, 100).bytes, lg::kPacketSize);
        // This is the fifth packet, which comes whole; the next read gets the first k bytes of the
        // sixth, leaving its rest pending when the STOP arrives.
        ASSERT_EQ(split.hostRead(kData, joined.data(), lg::kPacketSize, 100).bytes, lg::kPacketSize);
        ASSERT_EQ(split.hostRead(kData, joined.data(), lg::kPacketSize, 100).bytes, k);
        ASSERT_TRUE(split.hostWrite(kCmd, stop, 2, 0).ok());
        ASSERT_TRUE(split.hostWrite(kCmd, start, 2, 0).ok());
        split.setFaults({});
        const HostResult r = split.hostRead(kData, joined.data(), lg::kPacketSize, 100);
        EXPECT_EQ(r.bytes, lg::kPacketSize);
        // The new stream's first packet is a whole one: the sequence of
        // channel 0 runs on from somewhere, sample after sample.
        const UnpackedPacket p = unpackPacket(joined.data());
        // Compares each sample with the one a full channel round earlier, which is the same
        // channel's previous sample. The starting value stays open, since the discarded packet
        // already used up part of the sequence.
        const int channels = split.channelCount();
        for (std::size_t i = static_cast<std::size_t>(channels); i < lg::kSamplesPerPacket;
             i += static_cast<std::size_t>(channels))
            ASSERT_EQ(p.readings[i], (p.readings[i - static_cast<std::size_t>(channels)] + 1) % kSequenceModulus) << i;
    }
}

TEST_F(DataPipe, UnplugWakesABlockedReaderAndEndsTheStream) {
    command({0x41, 1});
    logger.setFaults({.dataStalled = true});
    std::atomic<bool> started{false};
    HostResult seen;
    std::thread reader([&] {
        started = true;
        // Writes to the fixture's buffer and to seen from another thread, so the test may look at
        // seen just after the join.
        seen = readPacket(5000);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a window to block in the read
    const auto start = std::chrono::steady_clock::now();
    logger.unplug();
    reader.join();
    // The read was given 5000 ms, so returning within one second proves that the unplug woke it
    // and not its own time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(seen.status, HostResult::Status::DeviceGone);
    for (int ep : {1, 2, 3}) {
        std::uint8_t b[4] = {0x41, 1};
        EXPECT_EQ(logger.hostWrite(ep, b, 2, 0).status, HostResult::Status::DeviceGone);
        EXPECT_EQ(logger.hostRead(ep, b, 4, 0).status, HostResult::Status::DeviceGone);
    }
    // Plugging in again does not resume the stream that was running before; a host has to send
    // START once more.
    logger.replug();
    EXPECT_FALSE(logger.isStreaming());
    EXPECT_EQ(logger.channelCount(), 8);
}

TEST_F(DataPipe, ConcurrentHostsOnAllPipes) {
    // Reader threads on every pipe while the host thread keeps commanding.
    logger.setSpeedFactor(20.0);
    command({0x41, 1});
    std::atomic<bool> stop{false};
    std::atomic<int> dataPackets{0};
    std::thread data([&] {
        // A buffer of its own keeps this thread off the fixture's packet buffer.
        std::vector<std::uint8_t> buffer(lg::kPacketSize);
        while (!stop)
            if (logger.hostRead(kData, buffer.data(), lg::kPacketSize, 20).ok()) ++dataPackets;
    });
    std::thread obd([&] {
        std::uint8_t buffer[64];
        while (!stop) logger.hostRead(3, buffer, 64, 5);
    });
    for (int i = 0; i < 200; ++i) {
        command({0x46, 0x03});
        std::uint8_t reply[3];
        // Fetching the reply before the next round keeps replies from piling up on the command
        // pipe.
        ASSERT_TRUE(logger.hostRead(kCmd, reply, 3, 1000).ok());
        const std::uint8_t r[] = {0x52, 6, '0', '1', '0', 'C', '\r', '\n'};
        logger.hostWrite(3, r, sizeof r, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the hosts' pace: they run side by side a while
    // Both threads test the flag between reads, so they end within about one read time-out, 20 ms
    // and 5 ms. They use locals of this test and must be joined before it returns.
    stop = true;
    data.join();
    obd.join();
    EXPECT_GT(dataPackets.load(), 0);
}

}  // namespace
}  // namespace kvx::sim
