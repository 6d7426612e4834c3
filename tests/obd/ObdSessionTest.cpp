// The OBD session as the interface model's listener, without the link thread:
// what needs the link is done here, everything is passed on to the panel.
#include "obd/ObdSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/DeviceLink.h"
#include "obd/ObdPanelListener.h"
#include "platform/Cp1250.h"
#include "platform/TickSource.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/SimulatedLogger.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"

namespace kvx {
namespace {

struct CountingPanel final : ObdPanelListener {
    int status = 0, controls = 0, cleared = 0, more = 0;
    std::string log;
    void statusChanged() override { ++status; }
    void controlsChanged() override { ++controls; }
    void dataBlockCleared() override { ++cleared; }
    void morePidsWanted() override { ++more; }
    void appendLog(std::string_view text) override { log += text; }
};

class StillClock final : public TickSource {
public:
    std::uint32_t now() override { return 0; }
};

class ObdSessionTest : public ::testing::Test {
protected:
    ObdSessionTest() { session.setPanelListener(&panel); }
    // The queued texts, taken out as the link would; the link's pauses before them to `pauses`.
    std::vector<std::string> drain() {
        ObdCommandBuffer& buffer = session.controller().commandBuffer();
        SemaphoreGuard guard(buffer.lock(), kWaitForever);
        std::vector<std::string> texts;
        while (!buffer.empty()) {
            texts.emplace_back(buffer.head().text());
            if (buffer.head().pauseMs != 0) pauses.push_back(buffer.head().pauseMs);
            buffer.advanceRead();
        }
        return texts;
    }

    std::shared_ptr<sim::SimulatedLogger> logger = std::make_shared<sim::SimulatedLogger>();
    sim::SimulatedBackend backend{logger};
    ScriptedPrompts prompts;
    DeviceLink link{backend, prompts};
    test::RecordingEvents events;
    StillClock clock;
    ObdSession session{link, prompts, events, clock};
    CountingPanel panel;
    std::vector<std::uint32_t> pauses;
};

TEST_F(ObdSessionTest, ClearedBlockIsWrittenAsZerosAndSentOnAndMorePidsAreAskedFor) {
    ASSERT_TRUE(link.detectDevice());
    ASSERT_EQ(link.openPipes(), DeviceLink::kOpened);
    ObdInterfaceModel& model = session.model();
    session.onPrompt();  // idle
    session.onLine("41 00 FF FF FF FF\r\n");  // bit 0: PIDs beyond 20 exist
    EXPECT_EQ(drain(), std::vector<std::string>{"0120\r\n"});
    EXPECT_EQ(pauses, std::vector<std::uint32_t>{COBDInterface::kMorePidsPauseMs});
    EXPECT_EQ(panel.more, 1);
    EXPECT_GT(panel.status, 0);
    EXPECT_GT(panel.controls, 0);

    // A data block applied, then every mark cleared: the logger keeps zeros again.
    model.setItemChecked(0, true);
    model.applyCheckMarks();
    ASSERT_TRUE(session.controller().writeSelection(COBDInterface::Pids{0x04}));
    EXPECT_EQ(logger->keptPids()[0], 0x04);
    model.clearMarks();
    EXPECT_EQ(logger->keptPids(), COBDInterface::Pids{});
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);
    EXPECT_EQ(panel.cleared, 1);

    session.onRawText("41 0C ");
    EXPECT_EQ(panel.log, "41 0C ");
    session.setPanelListener(nullptr);
    session.onRawText("x");
    EXPECT_EQ(panel.log, "41 0C ");
}

// The link thread ended under queued requests: they go, and so do busy and
// the vehicle connection, so the panel can start again.
TEST_F(ObdSessionTest, StoppedLinkDropsTheRequestsAndEndsTheVehicleConnection) {
    session.onPrompt();
    session.onLine("41 00 BE 3E B8 10\r\n");
    ASSERT_TRUE(session.model().connected());
    ASSERT_EQ(cp1250ToUtf8(session.model().statusText()), "Csatlakoztatva");
    session.controller().readStoredCodes();
    session.troubleCodes().open();  // the list, waiting for the answer
    ASSERT_TRUE(session.model().busy());
    session.onLinkStopped();
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(session.model().busy());
    EXPECT_FALSE(session.controller().busy());
    EXPECT_FALSE(session.model().connected());
    EXPECT_EQ(session.model().statusText(), "") << "the link is gone: not connected any more";
    EXPECT_EQ(session.troubleCodes().readState(), TroubleCodeList::ReadState::Failed);
    EXPECT_TRUE(session.model().controls().connect);
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);  // the graph's value rows go as well
    session.onLinkStopped();  // again, as a second disconnect does: nothing more
    EXPECT_EQ(events.count(test::Ev::ObdDataBlock), 1u);
}

// A code reading ends with its answer, or fails when the request times out first.
TEST_F(ObdSessionTest, CodeReadingEndsWithItsAnswerOrFailsOnATimeOut) {
    TroubleCodeList& codes = session.troubleCodes();
    codes.open();
    session.onLine("43 00\r\n");  // no stored codes
    EXPECT_EQ(codes.readState(), TroubleCodeList::ReadState::Answered);
    session.onTimeout();  // a later request's time-out changes nothing of it
    EXPECT_EQ(codes.readState(), TroubleCodeList::ReadState::Answered);
    codes.open();
    session.onTimeout();
    EXPECT_EQ(codes.readState(), TroubleCodeList::ReadState::Failed);
    EXPECT_EQ(prompts.messageTexts().size(), 2u);
}

}  // namespace
}  // namespace kvx
