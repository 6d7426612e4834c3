// The real link thread over the ELM327 stand-in with each habit of real
// adapters: the vehicle request ends with the status the user should see, and
// the link goes on working (an AT request afterwards is answered).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ObdLinkRig.h"
#include "obd/ObdStatusTexts.h"
#include "simulator/Scenario.h"

namespace kvx::test {
namespace {

bool answered(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

struct QuirkCase {
    const char* name;
    std::function<void(sim::InterpreterQuirks&)> quirk;
    bool timesOut;           // no prompt within 15 s of the fake tick
    double lateBySeconds;    // the answer comes this much later on the interpreter's clock (0: never)
    const char* status;      // after the vehicle request (and a late answer)
    bool connected;
};

TEST(ObdLinkQuirks, EachQuirkEndsWithItsStatusAndTheLinkKeepsWorking) {
    const QuirkCase cases[] = {
        {"none", [](sim::InterpreterQuirks&) {}, false, 0, "Csatlakoztatva", true},
        {"BUS INIT: ...ERROR", [](sim::InterpreterQuirks& q) { q.busInitError = true; }, false, 0, "Inicializálási hiba.", false},
        {"STOPPED", [](sim::InterpreterQuirks& q) { q.stopped = true; }, false, 0, "Hiba: A kérés megszakadt (STOPPED)", false},
        {"doubled prompt", [](sim::InterpreterQuirks& q) { q.doublePrompt = true; }, false, 0, "Csatlakoztatva", true},
        {"echo off", [](sim::InterpreterQuirks& q) { q.echoOff = true; }, false, 0, "Csatlakoztatva", true},
        {"lower-case hex", [](sim::InterpreterQuirks& q) { q.lowerCaseHex = true; }, false, 0, "Csatlakoztatva", true},
        {"stray NUL", [](sim::InterpreterQuirks& q) { q.strayByte = 0x00; }, false, 0, "Csatlakoztatva", true},
        {"stray letter", [](sim::InterpreterQuirks& q) { q.strayByte = 'x'; }, false, 0, "Csatlakoztatva", true},
        {"stray CP1250 byte", [](sim::InterpreterQuirks& q) { q.strayByte = 0xE1; }, false, 0, "Csatlakoztatva", true},
        {"answer after 20 s", [](sim::InterpreterQuirks& q) { q.answerDelay = 20.0; }, true, 20.0, "Csatlakoztatva", true},
        {"no answer", [](sim::InterpreterQuirks& q) { q.noAnswer = true; }, true, 0, "Időtúllépés, nincs válasz.", false},
    };
    for (const QuirkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ObdLinkRig rig;
        std::atomic<double> seconds{1.0};
        rig.logger->setInterpreterClock([&seconds] { return seconds.load(); });
        sim::Scenario scenario = sim::Scenario::benchCar();
        c.quirk(scenario.vehicle.quirks);
        // No PIDs beyond 20: "0100" is the only vehicle request, none follows it.
        std::erase_if(scenario.vehicle.pids, [](std::uint8_t pid) { return pid > 0x20; });
        rig.logger->setScenario(scenario);
        rig.handler.keepLines = true;
        ASSERT_TRUE(rig.connect());
        ObdSession& session = rig.session;

        session.controller().enqueue("0100\r\n");
        session.controller().setBusy(true);
        if (c.timesOut) {
            // Written and on the wire: only the fake tick ends the wait.
            ASSERT_TRUE(rig.pump([&] { return rig.logger->scenario().vehicle.quirks.echoOff || rig.handler.lines >= 1; }));
            ASSERT_TRUE(rig.pumpClockReads(3));
            EXPECT_EQ(rig.handler.timeouts.load(), 0);
            rig.clock.advance(ObdThreadParams::kAnswerTimeoutMs);
            ASSERT_TRUE(rig.pump([&] { return rig.handler.timeouts.load() == 1; }));
            EXPECT_EQ(rig.status(), "Időtúllépés, nincs válasz.");
            ASSERT_EQ(rig.prompts.shown().size(), 1u);
            EXPECT_EQ(rig.prompts.shown()[0].text, kObdTimeoutWarning);
            EXPECT_FALSE(session.model().busy());
            if (c.lateBySeconds > 0) {
                seconds.store(seconds.load() + c.lateBySeconds);
                ASSERT_TRUE(rig.pump([&] { return answered(rig.handler.kept, "41 00 ") && rig.handler.prompts >= 1; }));
            }
        } else {
            ASSERT_TRUE(rig.pump([&] { return rig.handler.prompts >= 1 && rig.queued() == 0 && !session.model().busy(); }));
            EXPECT_EQ(rig.handler.timeouts.load(), 0);
            EXPECT_TRUE(rig.prompts.shown().empty());
        }
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(session.model().connected(), c.connected);
        if (c.connected) {
            // The answer to "0100" was read: the bench car supports the first item's PID 01.
            EXPECT_TRUE(session.model().itemEnabled(0));
        }

        // The link goes on: an AT request, which no quirk touches, is answered.
        const int promptsBefore = rig.handler.prompts.load();
        session.controller().enqueue("atrv\r\n");
        ASSERT_TRUE(rig.pump([&] {
            return answered(rig.handler.kept, "13.8V") && rig.handler.prompts > promptsBefore && rig.queued() == 0;
        }));
        EXPECT_EQ(rig.handler.timeouts.load(), c.timesOut ? 1 : 0);
    }
}

}  // namespace
}  // namespace kvx::test
