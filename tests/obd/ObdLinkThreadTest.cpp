// The OBD link thread over the simulated logger, with the test thread as the
// user-interface thread and a fake tick for the answer time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ObdLinkRig.h"
#include "ScriptedInterpreter.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdStatusTexts.h"
#include "support/WaitUntil.h"

namespace kvx::test {
namespace {

// A line of the answer that begins with `prefix` has come.
bool answered(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
}

class ObdLinkThreadTest : public ::testing::Test {
protected:
    // Puts a scripted interpreter in the logger; the rig keeps a view of it.
    ScriptedInterpreter& script(const ScriptedInterpreter::Entry* entries, std::size_t n) {
        auto interpreter = std::make_unique<ScriptedInterpreter>(entries, n, &rig.handler.prompts);
        ScriptedInterpreter* view = interpreter.get();
        rig.logger->setInterpreter(std::move(interpreter));
        return *view;
    }
    ObdLinkRig rig;
};

constexpr ScriptedInterpreter::Entry kScript[] = {
    {"0101", "41 01 83 07 65 04\r\n\r\n>"},
    {"03", "43 01 33 00 00 00 00\r\n\r\n>"},
    // A line far longer than a packet's 62 text bytes.
    {"0902", "49 02 01 31 47 31 4A 43 35 34 34 34 52 37 32 35 32 33 36 37 20 20 20 20 20 20 20 20 20 20 20 20 20 20\r\n\r\n>"},
};

// The control panel's connect sequence against the simulator's interpreter:
// "atpc", "0100", "atdpn", "0101", and "0120" because the vehicle has PIDs
// beyond 20, written 500 ms of the link's tick after the prompt before it.
TEST_F(ObdLinkThreadTest, ConnectSequenceEndsConnectedWithSupportedItemsAndMil) {
    rig.handler.keepLines = true;
    ASSERT_TRUE(rig.connect());
    rig.session.controller().connectVehicle();
    EXPECT_TRUE(rig.session.model().busy());
    ObdInterfaceModel& model = rig.session.model();
    ASSERT_TRUE(rig.pump([&] { return rig.head().pausing != 0; }));
    EXPECT_EQ(rig.head().text(), "0120\r\n");
    EXPECT_EQ(rig.head().pauseMs, COBDInterface::kMorePidsPauseMs);
    EXPECT_EQ(rig.handler.prompts.load(), 4);
    rig.clock.advance(COBDInterface::kMorePidsPauseMs - 1);
    ASSERT_TRUE(rig.pumpClockReads(3));
    EXPECT_EQ(rig.head().sent, 0) << "written before its pause was over";
    rig.clock.advance(1);
    ASSERT_TRUE(rig.pump([&] { return rig.handler.prompts.load() >= 5 && rig.queued() == 0 && !model.busy(); }));

    EXPECT_EQ(rig.status(), "Csatlakoztatva");
    EXPECT_TRUE(model.connected());
    // The stand-in's car: its MIL, and the PIDs it supports.
    const sim::ScenarioVehicle vehicle = rig.logger->scenario().vehicle;
    EXPECT_EQ(model.mil(), vehicle.mil);
    EXPECT_TRUE(answered(rig.handler.kept, "41 01 ")) << "the MIL state came";
    EXPECT_TRUE(model.controls().disconnect);
    EXPECT_FALSE(model.controls().connect);
    // The requests went out in queue order, each echoed before its answer.
    std::vector<std::string> echoes;
    for (const std::string& line : rig.handler.kept)
        if (line == "atpc\r\n" || line == "0100\r\n" || line == "atdpn\r\n" || line == "0101\r\n" || line == "0120\r\n")
            echoes.push_back(line);
    EXPECT_EQ(echoes, (std::vector<std::string>{"atpc\r\n", "0100\r\n", "atdpn\r\n", "0101\r\n", "0120\r\n"}));
    EXPECT_EQ(model.bus(), ObdBus::Can);  // the bench car's CAN 11/500, from the "atdpn" answer
    const std::set<unsigned> supported(vehicle.pids.begin(), vehicle.pids.end());
    const auto items = obdcatalogue::items();
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(model.itemEnabled(i), supported.count(items[i].pid) == 1) << "PID " << unsigned(items[i].pid);
    EXPECT_EQ(rig.handler.timeouts.load(), 0);
}

TEST_F(ObdLinkThreadTest, QueuedRequestsAreWrittenOneAtATimeAfterEachPrompt) {
    ScriptedInterpreter& interpreter = script(kScript, std::size(kScript));
    ASSERT_TRUE(rig.connect());
    rig.session.controller().readStoredCodes();  // "0101" then "03"
    ASSERT_TRUE(rig.pump([&] { return interpreter.received() == 2 && rig.queued() == 0 && rig.handler.prompts >= 2; }));
    EXPECT_EQ(interpreter.request(0), "0101");
    EXPECT_EQ(interpreter.request(1), "03");
    EXPECT_EQ(interpreter.promptsHandledAt(0), 0);
    EXPECT_EQ(interpreter.promptsHandledAt(1), 1);  // only after the prompt that ended the first answer
    EXPECT_TRUE(rig.session.model().mil());       // 0x83: bit 7
    EXPECT_FALSE(rig.session.model().busy());
}

TEST_F(ObdLinkThreadTest, AnswersAreCutIntoLinesAndPrompts) {
    script(kScript, std::size(kScript));
    rig.handler.keepLines = true;
    ASSERT_TRUE(rig.connect());
    rig.session.controller().enqueue("0902\r\n");
    ASSERT_TRUE(rig.pump([&] { return rig.handler.prompts >= 1; }));
    const std::string vin(kScript[2].output.substr(0, kScript[2].output.find('\n') + 1));
    ASSERT_GT(vin.size(), logger::kObdTextMax);
    EXPECT_EQ(rig.handler.kept, (std::vector<std::string>{"0902\r\n", vin, "\r\n"}));
    EXPECT_EQ(rig.handler.prompts.load(), 1);
    EXPECT_GE(rig.handler.rawTexts.load(), 2);  // it came in several packets
    EXPECT_EQ(rig.status(), "");  // a Mode 09 answer is left alone
}

// A silent interpreter: one time-out after 15 s of the fake tick, also across
// a wrap of the tick; every queued request is dropped (none was echoed), and
// the link sends again afterwards.
TEST_F(ObdLinkThreadTest, SilentInterpreterTimesOutOnceAndLaterRequestsGoThrough) {
    rig.handler.keepLines = true;
    rig.clock.set(0xFFFFF000u);
    ASSERT_TRUE(rig.connect());
    sim::Faults silent;
    silent.silentInterpreter = true;
    rig.logger->setFaults(silent);
    rig.session.controller().connectVehicle();
    ASSERT_TRUE(rig.pumpClockReads(2));  // written, and checked once
    EXPECT_EQ(rig.queued(), 4u);  // the four requests of the connect sequence

    rig.clock.advance(ObdThreadParams::kAnswerTimeoutMs - 1);  // past the wrap
    ASSERT_TRUE(rig.pumpClockReads(3));
    EXPECT_EQ(rig.handler.timeouts.load(), 0);

    rig.clock.advance(1);
    ASSERT_TRUE(rig.pump([&] { return rig.handler.timeouts.load() == 1; }));
    EXPECT_EQ(rig.queued(), 0u);
    EXPECT_FALSE(rig.session.model().busy());
    EXPECT_EQ(rig.status(), "Időtúllépés, nincs válasz.");
    ASSERT_EQ(rig.prompts.shown().size(), 1u);
    EXPECT_EQ(rig.prompts.shown()[0].text, kObdTimeoutWarning);
    EXPECT_EQ(rig.prompts.shown()[0].icon, MessageIcon::Warning);

    rig.logger->setFaults(sim::Faults{});
    rig.session.controller().enqueue("0101\r\n");
    ASSERT_TRUE(rig.pump([&] { return answered(rig.handler.kept, "41 01 ") && rig.queued() == 0; }));
    EXPECT_EQ(rig.handler.timeouts.load(), 1);
}

// An interpreter that echoes a request and then says nothing: after the
// time-out only that request goes, and the one behind it is written at once.
TEST_F(ObdLinkThreadTest, TimeOutAfterAnEchoDropsOnlyTheSilentRequest) {
    constexpr ScriptedInterpreter::Entry kEchoOnly[] = {{"0101", "41 01 83 07 65 04\r\n\r\n>"}};
    ScriptedInterpreter& interpreter = script(kEchoOnly, std::size(kEchoOnly));
    ASSERT_TRUE(rig.connect());
    rig.session.controller().enqueue("07\r\n");  // not in the script: echo only
    rig.session.controller().enqueue("0101\r\n");
    ASSERT_TRUE(rig.pump([&] { return rig.handler.lines.load() >= 1; }));  // the echo
    ASSERT_TRUE(rig.pumpClockReads(3));
    EXPECT_EQ(interpreter.received(), 1u);
    rig.clock.advance(ObdThreadParams::kAnswerTimeoutMs);
    ASSERT_TRUE(rig.pump([&] { return interpreter.received() == 2 && rig.handler.prompts >= 1; }));
    EXPECT_EQ(interpreter.request(1), "0101");
    EXPECT_EQ(rig.handler.timeouts.load(), 1);
    EXPECT_TRUE(rig.session.model().mil());
}

TEST_F(ObdLinkThreadTest, NothingIsSentWhilePollingIsOff) {
    ScriptedInterpreter& interpreter = script(kScript, std::size(kScript));
    ASSERT_TRUE(rig.connect());
    rig.session.linkThread().setPollingEnabled(false);
    // A cycle that began while polling was on may still read and then write:
    // let it end (one read time-out and more) before the request is queued.
    (void)rig.pump([] { return false; }, 3 * static_cast<int>(ObdThreadParams::kReadTimeoutMs));
    rig.session.controller().enqueue("0101\r\n");
    // A few idle periods of the link thread go by without a write.
    EXPECT_FALSE(rig.pump([&] { return interpreter.received() > 0; }, 3 * static_cast<int>(ObdThreadParams::kIdleSleepMs)));
    rig.session.linkThread().setPollingEnabled(true);
    ASSERT_TRUE(rig.pump([&] { return rig.handler.prompts >= 1; }));
    EXPECT_EQ(interpreter.received(), 1u);
}

// The link thread waits for nobody: it reads, posts and stops while the
// user-interface side serves nothing. What it read reaches the session
// afterwards, in order and intact, and the link's end comes last.
TEST_F(ObdLinkThreadTest, StopWithEventsStillQueued) {
    script(kScript, std::size(kScript));
    rig.handler.keepLines = true;
    ASSERT_TRUE(rig.connect());
    rig.session.controller().readStoredCodes();  // "0101", then "03" after its prompt
    test::waitUntil([&] { return rig.gate.promptsRaised.load() >= 2; }, std::chrono::seconds(5));
    ASSERT_EQ(rig.gate.promptsRaised.load(), 2);
    rig.session.linkThread().stop(&rig.dispatcher);
    EXPECT_FALSE(rig.session.linkThread().started());
    EXPECT_EQ(rig.handler.lines.load(), 0);
    EXPECT_TRUE(rig.session.model().busy());

    rig.dispatcher.dispatchPending();
    EXPECT_EQ(rig.handler.kept, (std::vector<std::string>{"0101\r\n", "41 01 83 07 65 04\r\n", "\r\n", "03\r\n",
                                                          "43 01 33 00 00 00 00\r\n", "\r\n", "(ended)"}));
    EXPECT_EQ(rig.handler.prompts.load(), 2);
    EXPECT_TRUE(rig.session.model().mil());  // 0x83: bit 7
    EXPECT_FALSE(rig.session.model().busy());
    EXPECT_EQ(rig.queued(), 0u);
    // Started again, as by the next connect.
    rig.session.linkThread().start();
    rig.session.controller().enqueue("03\r\n");
    ASSERT_TRUE(rig.pump([&] { return rig.queued() == 0 && rig.handler.prompts >= 3; }));
}

}  // namespace
}  // namespace kvx::test
