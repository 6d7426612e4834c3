#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "SequenceAcquisition.h"
#include "device/LoggerContract.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"

namespace kvx {
namespace {

// 30 s of signal, read as fast as the reader takes it.
constexpr std::size_t kPackets = 30'000'000 / logger::kPacketDurationUs;
constexpr std::uint32_t kSplitEvery = 50;

class SplitPacketsOverTheSimulatedBackend : public ::testing::TestWithParam<std::uint32_t> {};

// Packets that arrive in two reads (the first timing out after k bytes) are
// put together again: the store holds every channel's sequence unbroken, and
// no packet is lost on the way.
TEST_P(SplitPacketsOverTheSimulatedBackend, StoreHoldsEveryChannelsSequenceUnbroken) {
    const std::uint32_t k = GetParam();
    auto logger = std::make_shared<sim::SimulatedLogger>(sim::Scenario::sequence());
    logger->setUnpaced(true);
    logger->setFaults({.dataSplitBytes = k, .dataSplitEvery = kSplitEvery});
    sim::SimulatedBackend backend(logger);

    const test::SequenceAcquisition run = test::runSequenceAcquisition(backend, *logger, kPackets);
    std::printf("simulated k=%u blocks=%zu split=%llu breaks=%zu incomplete=%llu lost=%llu\n", k, run.blocks,
                static_cast<unsigned long long>(run.split), run.breaks,
                static_cast<unsigned long long>(run.incomplete), static_cast<unsigned long long>(run.lostInLogger));
    ASSERT_TRUE(run.arrived) << run.blocks << " blocks";
    EXPECT_GE(run.split, kPackets / kSplitEvery - 1);
    EXPECT_EQ(run.breaks, 0u);
    EXPECT_EQ(run.lostInLogger, 0u);
    EXPECT_EQ(run.dropped, 0u);
    EXPECT_LE(run.incomplete, 1u);  // at most the one the STOP cut short
    EXPECT_TRUE(run.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(AtK, SplitPacketsOverTheSimulatedBackend, ::testing::Values(1u, 63u, 64u, 2048u, 4095u));

}  // namespace
}  // namespace kvx
