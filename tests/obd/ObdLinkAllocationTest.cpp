// The OBD link allocates nothing per packet or per line: not the link thread
// (read, line cutting, events, send step), not the marshalling of its blocking
// events, not the session's handling on the user-interface side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "ObdLinkRig.h"
#include "ScriptedInterpreter.h"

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

TEST(ObdLinkAllocation, RequestsAnswersAndLinesAllocateNothing) {
#if !defined(KVX_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
#else
    ObdLinkRig rig;
    rig.logger->setInterpreter(std::make_unique<ScriptedInterpreter>(kScript, std::size(kScript), nullptr));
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
    EXPECT_GE(rig.handler.lines.load() - linesBefore, 10 * 9);
    EXPECT_EQ(allocations, 0);
#endif
}

}  // namespace
}  // namespace kvx::test
