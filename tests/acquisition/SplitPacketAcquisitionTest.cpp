#include <gtest/gtest.h>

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
    test::expectWholeSplitRun(run, "simulated", k, kPackets / kSplitEvery - 1);
}

INSTANTIATE_TEST_SUITE_P(AtK, SplitPacketsOverTheSimulatedBackend, ::testing::Values(1u, 63u, 64u, 2048u, 4095u));

}  // namespace
}  // namespace kvx
