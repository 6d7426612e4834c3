// The control panel's request sequences over a request queue, the queue that
// refuses without a link, and the relay that acts on the model's notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeRequestQueue.h"
#include "obd/ObdInterfaceModel.h"
#include "obd/ObdPanelListener.h"
#include "obd/ObdPanelRelay.h"
#include "obd/ObdStatusTexts.h"
#include "obd/QueuedObdRequests.h"
#include "obd/RefusingObdRequestQueue.h"
#include "platform/Cp1250.h"
#include "support/RecordingEvents.h"

namespace kvx {
namespace {

using Texts = std::vector<std::string>;

// One call on the requests and what it must leave behind: the queued texts in order, the pauses
// asked for in milliseconds, and whether the model ends up busy.
struct SequenceCase {
    const char* name;
    std::function<void(QueuedObdRequests&)> run;
    Texts texts;
    std::vector<std::uint32_t> pauses;
    bool busy;
};

// Two kinds of request leave the model idle: a free command, even when it is queued, and a call
// that is refused or ignored. The free command's limit counts the text without CR LF, so 60
// characters pass and go out as 62. Protocols are the single digits 0 to 9.
const SequenceCase kSequences[] = {
    {"connect", [](QueuedObdRequests& r) { r.connectVehicle(); }, {"atpc\r\n", "0100\r\n", "0101\r\n"}, {}, true},
    {"disconnect", [](QueuedObdRequests& r) { r.disconnectVehicle(); }, {"atpc\r\n"}, {}, true},
    {"protocol 0", [](QueuedObdRequests& r) { r.setProtocol(0); }, {"atsp0\r\n"}, {100}, true},
    {"protocol 9", [](QueuedObdRequests& r) { r.setProtocol(9); }, {"atsp9\r\n"}, {100}, true},
    {"protocol 10 ignored", [](QueuedObdRequests& r) { r.setProtocol(10); }, {}, {}, false},
    {"more PIDs", [](QueuedObdRequests& r) { r.askMorePids(); }, {"0120\r\n"}, {500}, true},
    {"stored codes", [](QueuedObdRequests& r) { r.readStoredCodes(); }, {"0101\r\n", "03\r\n"}, {}, true},
    {"pending codes", [](QueuedObdRequests& r) { r.readPendingCodes(); }, {"07\r\n"}, {100}, true},
    {"clear codes", [](QueuedObdRequests& r) { r.clearCodes(); }, {"04\r\n", "0101\r\n"}, {}, true},
    {"free command", [](QueuedObdRequests& r) { r.sendFreeCommand("atz"); }, {"atz\r\n"}, {}, false},
    {"free command of 60", [](QueuedObdRequests& r) { r.sendFreeCommand(std::string(60, 'a')); },
     {std::string(60, 'a') + "\r\n"}, {}, false},
    {"free command of 61 refused", [](QueuedObdRequests& r) { r.sendFreeCommand(std::string(61, 'a')); }, {}, {},
     false},
};

TEST(QueuedObdRequests, SequencesQueueTheirRequestsInOrderThenMarkBusy) {
    for (const SequenceCase& c : kSequences) {
        SCOPED_TRACE(c.name);
        ObdInterfaceModel model;
        // Starting from idle makes sure that a busy model at the end is the work of the sequence.
        model.setBusy(false);
        test::FakeRequestQueue queue;
        QueuedObdRequests requests(queue, model);
        std::vector<std::uint32_t> pauses;
        // The pause is recorded and not waited for, so the test takes no real time and can still
        // check the lengths.
        requests.setPause([&](std::uint32_t ms) { pauses.push_back(ms); });
        c.run(requests);
        EXPECT_EQ(queue.texts, c.texts);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(model.busy(), c.busy);
    }
}

TEST(QueuedObdRequests, TooLongFreeCommandSaysSoInTheStatus) {
    ObdInterfaceModel model;
    test::FakeRequestQueue queue;
    QueuedObdRequests requests(queue, model);
    requests.sendFreeCommand(std::string(61, 'a'));
    EXPECT_EQ(model.statusText(), obdstatus::kCommandTooLong.view());
}

TEST(QueuedObdRequests, RefusedRequestEndsTheSequenceWithoutBusy) {
    ObdInterfaceModel model;
    model.setBusy(false);
    // The queue is given the model so that it can put the reason for its refusal in the status,
    // which is checked below.
    RefusingObdRequestQueue queue(model);
    QueuedObdRequests requests(queue, model);
    // Connecting would queue three requests. The first refusal has to stop it before it marks
    // busy, because without a link no prompt would come to end the busy state.
    requests.connectVehicle();
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(cp1250ToUtf8(model.statusText()), "Nincs kapcsolat az OBD interfésszel.");
    std::uint8_t buffer[64] = {};
    EXPECT_EQ(requests.readRaw(buffer, 64, 1), 0u);
    EXPECT_FALSE(requests.writeSelection({}));
}

struct CountingPanel final : ObdPanelListener {
    int status = 0, controls = 0, cleared = 0, more = 0;
    void statusChanged() override { ++status; }
    void controlsChanged() override { ++controls; }
    void dataBlockCleared() override { ++cleared; }
    void morePidsWanted() override { ++more; }
};

TEST(ObdPanelRelay, ClearedBlockIsWrittenAsZerosAndSentOnAndMorePidsAreAskedFor) {
    ObdInterfaceModel model;
    model.setBusy(false);
    test::FakeRequestQueue queue;
    QueuedObdRequests requests(queue, model);
    requests.setPause([](std::uint32_t) {});
    test::RecordingEvents events;
    ObdPanelRelay relay(requests, events);
    CountingPanel panel;
    relay.setPanelListener(&panel);
    // The model reports to the relay, and the relay does the work that follows and tells the
    // panel. Both connections are needed for the calls below to reach the counters.
    model.setListener(&relay);

    model.supportedPids01To20(0xFFFFFFFF);  // bit 0: PIDs beyond 20 exist
    EXPECT_EQ(queue.texts, Texts{"0120\r\n"});
    EXPECT_EQ(panel.more, 1);
    model.setStatus("x");
    // Exactly 1, so the supported PIDs reported above must not have raised a status change of
    // their own.
    EXPECT_EQ(panel.status, 1);
    EXPECT_GT(panel.controls, 0);

    // One call has to reach three places through the relay: the queue gets a selection of zeros,
    // the events get a changed data block, and the panel hears that its marks are gone.
    model.clearMarks();
    ASSERT_EQ(queue.selections.size(), 1u);
    EXPECT_EQ(queue.selections[0], ObdRequestQueue::Pids{});
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);
    EXPECT_EQ(panel.cleared, 1);
}

}  // namespace
}  // namespace kvx
