#include <gtest/gtest.h>

#include <memory>

#include "SequenceAcquisition.h"
#include "device/LibusbBackend.h"
#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"
#include "simulator/umockdev/UmockdevLogger.h"

namespace kvx {
namespace {

// 30 s of signal, read as fast as the reader takes it.
constexpr std::size_t kPackets = 30'000'000 / logger::kPacketDurationUs;
constexpr std::uint32_t kSplitEvery = 50;

class SplitPacketsOverLibusb : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        if (!sim::UmockdevLogger::available()) GTEST_SKIP() << "needs umockdev-wrapper";
    }
};

// The same as over the simulated backend, through libusb: the DATA URB of a
// split packet completes short when libusb discards it on its time-out, and
// the next URB brings the rest.
TEST_P(SplitPacketsOverLibusb, StoreHoldsEveryChannelsSequenceUnbroken) {
    const std::uint32_t k = GetParam();
    auto logger = std::make_shared<sim::SimulatedLogger>(sim::Scenario::sequence());
    logger->setUnpaced(true);
    logger->setFaults({.dataSplitBytes = k, .dataSplitEvery = kSplitEvery});
    sim::UmockdevLogger device(logger);
    LibusbBackend backend;
    ASSERT_TRUE(backend.load());

    const test::SequenceAcquisition run = test::runSequenceAcquisition(backend, *logger, kPackets);
    test::expectWholeSplitRun(run, "libusb", k, kPackets / kSplitEvery - 1);
}

INSTANTIATE_TEST_SUITE_P(AtK, SplitPacketsOverLibusb, ::testing::Values(1u, 63u, 64u, 2048u, 4095u));

}  // namespace
}  // namespace kvx
