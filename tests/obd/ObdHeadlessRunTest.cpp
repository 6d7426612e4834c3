// The OBD session without a window over the simulated logger: each sequence
// waited for by its prompts, a silent interpreter ending the wait after the
// run's time-out with the request named, an unplug ending it at once.
#include <gtest/gtest.h>

#include <chrono>

#include "device/DeviceLink.h"
#include "obd/ObdEventQueue.h"
#include "obd/ObdHeadlessRun.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/ScriptedPrompts.h"

namespace kvx::test {
namespace {

using Clock = std::chrono::steady_clock;
using Result = ObdHeadlessRun::Result;

struct HeadlessRig {
    explicit HeadlessRig(std::uint32_t timeoutMs) : run(queue, link, prompts, systemTickSource(), timeoutMs) {}
    sim::SimulatedBackend backend;
    ScriptedPrompts prompts;
    ObdEventQueue queue;
    DeviceLink link{backend, prompts, &queue.events()};
    bool opened = link.openPipes() == DeviceLink::kOpened;
    ObdHeadlessRun run;
};

TEST(ObdHeadlessRun, SequencesAreAnsweredInTurn) {
    HeadlessRig rig(5000);
    ASSERT_TRUE(rig.opened);
    ASSERT_EQ(rig.run.perform(&COBDInterface::connectVehicle), Result::Answered);
    // The connect sequence and the "0120" the answer to "0100" asked for: all answered.
    EXPECT_TRUE(rig.run.session().model().connected());
    EXPECT_EQ(rig.run.session().controller().commandBuffer().queuedTotal(), 5u);
    TroubleCodeList& codes = rig.run.session().troubleCodes();
    codes.open();
    ASSERT_EQ(rig.run.perform(&COBDInterface::readStoredCodes), Result::Answered);
    EXPECT_EQ(codes.readState(), TroubleCodeList::ReadState::Answered);
    ASSERT_EQ(codes.count(), 1u);
    EXPECT_EQ(codes.rows()[0].code.view(), "P0133");
    EXPECT_TRUE(rig.run.session().model().mil());
    EXPECT_TRUE(rig.run.unansweredRequest().empty());
}

TEST(ObdHeadlessRun, SilentInterpreterEndsTheWaitAfterTheTimeOutNamingTheRequest) {
    HeadlessRig rig(300);
    ASSERT_TRUE(rig.opened);
    rig.backend.logger().setFaults(sim::Faults{.silentInterpreter = true});
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(rig.run.perform(&COBDInterface::connectVehicle), Result::TimedOut);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // Far below the link's own 15 s: the run's time-out ended it.
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(rig.run.unansweredRequest(), "atpc");
}

TEST(ObdHeadlessRun, UnplugEndsTheWaitAtOnce) {
    HeadlessRig rig(10000);
    ASSERT_TRUE(rig.opened);
    ASSERT_EQ(rig.run.perform(&COBDInterface::connectVehicle), Result::Answered);
    rig.backend.logger().unplug();
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(rig.run.request("010D\r\n"), Result::Unplugged);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(rig.run.lostPipe(), LinkPipe::Obd);
    EXPECT_EQ(rig.run.idle(50), Result::Unplugged);
}

}  // namespace
}  // namespace kvx::test
