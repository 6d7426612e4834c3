// The OBD link thread over a transport other than the logger's pipe: the
// stand-in interpreter in memory, as a serial adapter would be, with the
// adapter vanishing under the link.
#include <gtest/gtest.h>

#include "ObdLinkRig.h"
#include "support/InterpreterTransport.h"

namespace kvx::test {
namespace {

class ObdLinkTransportTest : public ::testing::Test {
protected:
    ObdLinkTransportTest() { rig.session.useTransport(&adapter); }

    // Reads the stored codes ("0101", "03") and waits until the list has its answer.
    ::testing::AssertionResult readCodes() {
        TroubleCodeList& codes = rig.session.troubleCodes();
        codes.open();
        rig.session.controller().readStoredCodes();
        if (!rig.pump([&] { return codes.readState() != TroubleCodeList::ReadState::Reading && !rig.session.model().busy(); }))
            return ::testing::AssertionFailure() << "no answer";
        if (codes.readState() != TroubleCodeList::ReadState::Answered) return ::testing::AssertionFailure() << "reading failed";
        return ::testing::AssertionSuccess();
    }

    // The adapter outlives the rig: the rig's end stops the link thread that reads it.
    InterpreterTransport adapter{"Az adapter eltűnt."};
    ObdLinkRig rig;
};

// No logger pipe is open: whatever is answered came through the transport.
TEST_F(ObdLinkTransportTest, RequestsAndAnswersGoThroughTheChosenTransport) {
    EXPECT_FALSE(rig.session.usesLoggerPipe());
    rig.session.linkThread().start();
    ASSERT_TRUE(readCodes());
    EXPECT_TRUE(rig.session.model().mil());
    EXPECT_GE(rig.session.troubleCodes().count(), 1u);
    EXPECT_GE(rig.handler.rawTexts.load(), 1);
    EXPECT_EQ(rig.handler.linkEnds.load(), 0);
    EXPECT_FALSE(rig.link.isConnected());
}

// The adapter unplugged while the link waits for it: the link ends by itself,
// the session hears it once and shows the transport's message once, the panel
// is usable, and a link over a fresh adapter works again.
TEST_F(ObdLinkTransportTest, VanishedTransportEndsTheLinkWithOneMessageAndReconnects) {
    rig.session.linkThread().start();
    ASSERT_TRUE(readCodes());
    adapter.vanish();
    ASSERT_TRUE(rig.pump([&] { return rig.handler.linkEnds.load() == 1; }));
    EXPECT_TRUE(rig.session.linkThread().endedByTransport());
    EXPECT_EQ(rig.prompts.messageTexts(), std::vector<std::string>{"Az adapter eltűnt."});
    EXPECT_FALSE(rig.session.model().busy());
    EXPECT_FALSE(rig.session.model().connected());

    rig.session.linkThread().stop(&rig.dispatcher);  // the disconnect after it: no second end, no second message
    rig.dispatcher.dispatchPending();
    EXPECT_EQ(rig.handler.linkEnds.load(), 1);
    EXPECT_EQ(rig.prompts.messageTexts().size(), 1u);

    adapter.revive();
    rig.session.linkThread().start();
    EXPECT_FALSE(rig.session.linkThread().endedByTransport());
    ASSERT_TRUE(readCodes());
    rig.session.linkThread().stop(&rig.dispatcher);
    ASSERT_TRUE(rig.pump([&] { return rig.handler.linkEnds.load() == 2; }));
    EXPECT_EQ(rig.prompts.messageTexts().size(), 1u) << "a stop asked for is no vanished adapter";
}

// The transport is chosen between runs: a running link keeps its own, and
// null goes back to the logger's pipe.
TEST_F(ObdLinkTransportTest, TransportIsChosenOnlyWhileTheLinkIsStopped) {
    rig.session.linkThread().start();
    rig.session.useTransport(nullptr);
    EXPECT_FALSE(rig.session.usesLoggerPipe());
    rig.session.linkThread().stop(&rig.dispatcher);
    rig.session.useTransport(nullptr);
    EXPECT_TRUE(rig.session.usesLoggerPipe());
}

}  // namespace
}  // namespace kvx::test
