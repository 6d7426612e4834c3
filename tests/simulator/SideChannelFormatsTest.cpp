// The logger polls the kept PIDs and the interpreter's output comes in the
// DATA packets' side channel; the program's decoder takes one slot per answer
// whatever the interpreter's settings, and from the first control unit only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "PacketUnpacker.h"
#include "acquisition/PacketDecoder.h"
#include "device/LoggerContract.h"
#include "simulator/Scenario.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

namespace lg = logger;
constexpr int kCmd = lg::endpointNumber(lg::Pipe::Cmd);
constexpr int kData = lg::endpointNumber(lg::Pipe::Data);
constexpr int kObd = lg::endpointNumber(lg::Pipe::Obd);

void command(SimulatedLogger& logger, std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> record(bytes);
    ASSERT_TRUE(logger.hostWrite(kCmd, record.data(), static_cast<std::uint32_t>(record.size()), 1000).ok());
}

TEST(SideChannelFormats, EveryAnswerTakesOneSlotInEveryFormat) {
    constexpr std::array<std::uint8_t, 3> kPolled = {0x0C, 0x01, 0x05};
    for (int settings = 0; settings < 32; ++settings) {
        const ElmPowerUpFormat format{.echo = (settings & 1) != 0,
                                      .linefeeds = (settings & 2) != 0,
                                      .headers = (settings & 4) != 0,
                                      .spaces = (settings & 8) != 0};
        const bool twoUnits = (settings & 16) != 0;
        for (int protocol : {6, 7, 3, 5, 1}) {
            SCOPED_TRACE("settings " + std::to_string(settings) + ", protocol " + std::to_string(protocol));
            Scenario scenario = Scenario::benchCar();
            scenario.vehicle.format = format;
            scenario.vehicle.protocol = protocol;
            scenario.vehicle.storedCodes = {0x0133};
            scenario.vehicle.mil = false;
            // A second unit that also answers PID 01, with its MIL on.
            if (twoUnits)
                scenario.vehicle.ecus = {
                    ScenarioEcu{.pids = {0x01}, .storedCodes = {0x0700, 0x0701}, .pendingCodes = {}, .permanentCodes = {}, .mil = true}};
            SimulatedLogger logger(scenario);
            std::array<std::uint8_t, lg::kObdSelectionLength> select{lg::kObdSelection, 8, 0x0C, 0x01, 0x05};
            ASSERT_TRUE(logger.hostWrite(kObd, select.data(), static_cast<std::uint32_t>(select.size()), 1000).ok());
            logger.setUnpaced(true);
            command(logger, {0x41, 1});

            PacketDecoder decoder;
            SampleBlock block;
            std::string side;
            std::vector<std::uint8_t> pids;
            std::array<std::uint8_t, lg::kPacketSize> packet{};
            for (int i = 0; i < 60; ++i) {
                ASSERT_TRUE(logger.hostRead(kData, packet.data(), lg::kPacketSize, 1000).ok());
                side += test::unpackPacket(packet.data()).sideText();
                decoder.decode(packet, PacketScaling{}, block);
                for (const ObdSlot& slot : block.obd) {
                    if (slot.pid == 0) continue;
                    pids.push_back(slot.pid);
                    // PID 01 from the engine: no MIL, one stored code.
                    if (slot.pid == 0x01) {
                        EXPECT_EQ(slot.data[0], 0x01);
                    }
                }
            }
            // One slot per poll answered: as many as prompts, or one more
            // when the last answer came before its prompt.
            const auto prompts = static_cast<std::size_t>(std::count(side.begin(), side.end(), '>'));
            ASSERT_GE(prompts, 6u) << side;
            EXPECT_GE(pids.size(), prompts);
            EXPECT_LE(pids.size(), prompts + 1);
            for (std::size_t k = 0; k < pids.size(); ++k) EXPECT_EQ(pids[k], kPolled[k % kPolled.size()]) << k;
        }
    }
}

}  // namespace
}  // namespace kvx::sim
