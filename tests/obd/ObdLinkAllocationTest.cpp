// The OBD link allocates nothing per packet or per line: not the link thread
// (read, line cutting, events, send step), not the marshalling of its blocking
// events, not the session's handling on the user-interface side, and not a
// run without a window reading live values by request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "ObdLinkRig.h"
#include "ScriptedInterpreter.h"
#include "obd/ObdEventQueue.h"
#include "obd/ObdHeadlessRun.h"
#include "obd/ObdLiveReader.h"

#include "support/CountingAllocator.h"
#include "support/WaitUntil.h"

namespace kvx::test {
namespace {

#if defined(KVX_COUNT_ALLOCATIONS)
constexpr ScriptedInterpreter::Entry kScript[] = {
    {"0101", "41 01 00 07 E5 00\r\n\r\n>"},
    {"0100", "SEARCHING...\r\n41 00 98 3B 80 00\r\n\r\n>"},
    {"03", "43 01 33 02 44 00 00\r\n43 01 35 00 00 00 00\r\n\r\n>"},
};

// The same with headers on, CR line ends, two control units and a multi-frame answer.
constexpr ScriptedInterpreter::Entry kHeaderScript[] = {
    {"0101", "7E8 06 41 01 00 07 E5 00 \r7E9 06 41 01 80 00 00 00 \r\r>"},
    {"0100", "SEARCHING...\r7E8 06 41 00 98 3B 80 00 \r7E9 06 41 00 80 00 00 00 \r\r>"},
    {"03", "7E8 10 0A 43 04 01 33 02 44 \r7E8 21 01 35 03 00 00 00 00 \r7E9 02 43 00 \r\r>"},
};

// Serves the events until `prompts` prompts were handled (no std::function: it could allocate).
bool serveUntilPrompts(ObdLinkRig& rig, int prompts) {
    const bool served = test::waitUntil(
        [&] {
            rig.dispatcher.dispatchPending();
            return rig.handler.prompts.load() >= prompts;
        },
        std::chrono::seconds(5));
    rig.dispatcher.dispatchPending();
    return served;
}
#endif

#if defined(KVX_COUNT_ALLOCATIONS)
// Ten rounds of the three requests after a warm-up: no allocation, and at
// least `linesPerRound` lines handled in each round.
void expectNoAllocations(const ScriptedInterpreter::Entry* script, std::size_t entries, int linesPerRound) {
    ObdLinkRig rig;
    rig.logger->setInterpreter(std::make_unique<ScriptedInterpreter>(script, entries, nullptr));
    ASSERT_TRUE(rig.connect());
    const std::string_view requests[] = {"0101\r\n", "0100\r\n", "03\r\n"};
    int prompts = 0;
    // Warm-up: every kind of answer once.
    for (std::string_view request : requests) {
        rig.session.controller().enqueue(request);
        ASSERT_TRUE(serveUntilPrompts(rig, ++prompts));
    }
    const int linesBefore = rig.handler.lines.load();
    const long before = gAllocations.load();
    for (int round = 0; round < 10; ++round) {
        for (std::string_view request : requests) {
            rig.session.controller().enqueue(request);
            if (!serveUntilPrompts(rig, ++prompts)) break;
        }
    }
    const long allocations = gAllocations.load() - before;
    EXPECT_EQ(rig.handler.prompts.load(), prompts);
    EXPECT_GE(rig.handler.lines.load() - linesBefore, 10 * linesPerRound);
    EXPECT_EQ(allocations, 0);
}
#endif

TEST(ObdLinkAllocation, RequestsAnswersAndLinesAllocateNothing) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    expectNoAllocations(kScript, std::size(kScript), 9);
#endif
}

TEST(ObdLinkAllocation, AnswersWithHeadersAllocateNothing) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    expectNoAllocations(kHeaderScript, std::size(kHeaderScript), 12);
#endif
}

TEST(ObdLinkAllocation, HeadlessLiveRoundsAllocateNothing) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    sim::SimulatedBackend backend;
    ScriptedPrompts prompts;
    ObdEventQueue queue;
    DeviceLink link(backend, prompts, &queue.events());
    ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
    ObdHeadlessRun run(queue, link, prompts, systemTickSource(), 5000);
    ASSERT_EQ(run.perform(&COBDInterface::connectVehicle), ObdHeadlessRun::Result::Answered);
    const ObdLiveReader::Value values[] = {{0x0C, 0}, {0x0D, 0}, {0x14, 0}, {0x14, 1}};
    ObdLiveReader reader(values);
    run.setLineListener(&reader);
    ASSERT_EQ(reader.readRound(run), ObdHeadlessRun::Result::Answered);  // warm-up

    const long before = gAllocations.load();
    for (int round = 0; round < 10; ++round) ASSERT_EQ(reader.readRound(run), ObdHeadlessRun::Result::Answered);
    EXPECT_EQ(gAllocations.load() - before, 0);
    // Three requests a round, every value answered: the bench car idles at 850 rpm, standing.
    for (std::size_t i = 0; i < reader.size(); ++i) EXPECT_TRUE(reader.answered(i)) << i;
    EXPECT_NEAR(reader.decoded(0).value, 850, 20);
    EXPECT_EQ(reader.decoded(1).value, 0);
    run.setLineListener(nullptr);
#endif
}

}  // namespace
}  // namespace kvx::test
