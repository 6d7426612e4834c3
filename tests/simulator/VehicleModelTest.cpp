#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "simulator/VehicleModel.h"

namespace kvx::sim {
namespace {

struct Reading {
    std::size_t count;
    std::array<std::uint8_t, VehicleModel::kMaxData> data;
};

Reading read(const VehicleModel& car, std::uint8_t pid, double seconds) {
    Reading r{};
    r.count = car.mode01(pid, seconds, r.data.data());
    return r;
}

double rpm(const VehicleModel& car, double t) {
    const Reading r = read(car, 0x0C, t);
    return (r.data[0] * 256 + r.data[1]) / 4.0;
}

TEST(VehicleModel, LiveValuesMoveOverTime) {
    ScenarioVehicle v;
    v.pids = {0x03, 0x05, 0x06, 0x07, 0x0C, 0x0D, 0x11, 0x14};
    v.topSpeed = 50.0;
    v.cycleSeconds = 60.0;
    VehicleModel car;
    car.setVehicle(v);

    // Idle at the start of the cycle, wandering around the idle speed; faster at its top.
    EXPECT_NEAR(rpm(car, 0.0), 850.0, 20.0);
    EXPECT_NE(rpm(car, 0.6), rpm(car, 0.0));
    EXPECT_GT(rpm(car, 30.0), 2000.0);
    EXPECT_EQ(read(car, 0x0D, 0.0).data[0], 0);
    EXPECT_EQ(read(car, 0x0D, 30.0).data[0], 50);
    EXPECT_EQ(read(car, 0x0D, 60.0).data[0], 0);
    // Coolant warms from 20 to about 90 C over the warm-up; open loop while cold.
    EXPECT_EQ(read(car, 0x05, 0.0).data[0], 20 + 40);
    EXPECT_GT(read(car, 0x05, 200.0).data[0], read(car, 0x05, 100.0).data[0]);
    EXPECT_NEAR(read(car, 0x05, 3000.0).data[0], 90 + 40, 1);
    EXPECT_EQ(read(car, 0x03, 0.0).data[0], 1);
    EXPECT_EQ(read(car, 0x03, 3000.0).data[0], 2);
    // Throttle follows the drive cycle and moves a little at idle too.
    EXPECT_NE(read(car, 0x11, 0.0).data[0], read(car, 0x11, 1.25).data[0]);
    EXPECT_GT(read(car, 0x11, 30.0).data[0], read(car, 0x11, 0.0).data[0]);
    // The lambda sensor switches rich (high voltage) and lean; the short trim
    // takes fuel away while rich and adds it while lean.
    constexpr double kRichPeak = 1.0 / 4.8;  // a quarter period of 1.2 Hz
    constexpr double kLeanPeak = 3.0 / 4.8;
    const Reading rich = read(car, 0x14, kRichPeak);
    const Reading lean = read(car, 0x14, kLeanPeak);
    EXPECT_GT(rich.data[0], 130);  // above 0.65 V
    EXPECT_LT(lean.data[0], 30);   // below 0.15 V
    EXPECT_LT(rich.data[1], 128);
    EXPECT_GT(lean.data[1], 128);
    EXPECT_LT(read(car, 0x06, kRichPeak).data[0], 128);
    EXPECT_GT(read(car, 0x06, kLeanPeak).data[0], 128);
    EXPECT_NE(read(car, 0x07, 0.0).data[0], read(car, 0x07, 30.0).data[0]);
}

TEST(VehicleModel, MasksLengthsAndUnsupportedPids) {
    ScenarioVehicle v;
    v.pids = {0x01, 0x0C, 0x1F, 0x21, 0x3F};
    VehicleModel car;
    car.setVehicle(v);
    EXPECT_EQ(car.supportedMask(0x00), 0x80100003u);  // 01, 0C, 1F and the 20 mask
    EXPECT_EQ(car.supportedMask(0x20), 0x80000002u);  // 21, 3F
    struct Case {
        std::uint8_t pid;
        std::size_t count;
    };
    for (const Case c : {Case{0x00, 4}, Case{0x01, 4}, Case{0x0C, 2}, Case{0x1F, 2}, Case{0x20, 4}, Case{0x21, 2},
                         Case{0x3F, 2}, Case{0x0D, 0}, Case{0x40, 0}, Case{0x60, 0}, Case{0xFF, 0}})
        EXPECT_EQ(read(car, c.pid, 1.0).count, c.count) << int(c.pid);
    v.pids = {0x0C};
    car.setVehicle(v);
    EXPECT_EQ(read(car, 0x20, 1.0).count, 0u);  // nothing beyond 20: no mask there
}

TEST(VehicleModel, StatusPidCountsCodesAndShowsTheMil) {
    ScenarioVehicle v;
    v.pids = {0x01};
    v.coolantStart = 90.0;
    v.storedCodes = {0x0133, 0x0244, 0x0300};
    v.mil = true;
    VehicleModel car;
    car.setVehicle(v);
    EXPECT_EQ(read(car, 0x01, 1.0).data, (std::array<std::uint8_t, 4>{0x83, 0x07, 0x65, 0x00}));
    car.clearCodes();
    EXPECT_EQ(read(car, 0x01, 1.0).data, (std::array<std::uint8_t, 4>{0x00, 0x07, 0x65, 0x00}));
    EXPECT_TRUE(car.pendingCodes().empty());
}

}  // namespace
}  // namespace kvx::sim
