// The OBD controller's command buffer and request sequences, without the link thread.
#include "obd/COBDInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceLink.h"
#include "obd/ObdInterfaceModel.h"
#include "platform/Cp1250.h"
#include "simulator/SimulatedBackend.h"
#include "support/ScriptedPrompts.h"

namespace kvx {
namespace {

class COBDInterfaceTest : public ::testing::Test {
protected:
    // The texts waiting in the buffer, oldest first (taken out, as the link
    // would); the pauses the link is to keep before them go to `pauses`.
    std::vector<std::string> drain() {
        ObdCommandBuffer& buffer = obd.commandBuffer();
        SemaphoreGuard guard(buffer.lock(), kWaitForever);
        std::vector<std::string> texts;
        while (!buffer.empty()) {
            texts.emplace_back(buffer.head().text());
            if (buffer.head().pauseMs != 0) pauses.push_back(buffer.head().pauseMs);
            buffer.advanceRead();
        }
        return texts;
    }
    std::string status() const { return cp1250ToUtf8(model.statusText()); }

    // Declaration order matters: link refers to backend and prompts, and obd to link and model, so
    // each is built after what it uses.
    sim::SimulatedBackend backend;
    ScriptedPrompts prompts;
    DeviceLink link{backend, prompts};
    ObdInterfaceModel model;
    COBDInterface obd{link, model};
    std::vector<std::uint32_t> pauses;
};

TEST_F(COBDInterfaceTest, RequestSequences) {
    struct Case {
        const char* name;
        void (*run)(COBDInterface&);
        std::vector<std::string> requests;
        std::vector<std::uint32_t> pauses;
        bool busy;
    };
    const Case cases[] = {
        {"connect", [](COBDInterface& o) { o.connectVehicle(); }, {"atpc\r\n", "0100\r\n", "atdpn\r\n", "0101\r\n"}, {}, true},
        {"disconnect", [](COBDInterface& o) { o.disconnectVehicle(); }, {"atpc\r\n"}, {}, true},
        {"protocol 0", [](COBDInterface& o) { o.setProtocol(0); }, {"atsp0\r\n"}, {100}, true},
        {"protocol 9", [](COBDInterface& o) { o.setProtocol(9); }, {"atsp9\r\n"}, {100}, true},
        {"more PIDs", [](COBDInterface& o) { o.askMorePids(); }, {"0120\r\n"}, {500}, true},
        {"stored codes", [](COBDInterface& o) { o.readStoredCodes(); }, {"0101\r\n", "03\r\n"}, {}, true},
        {"pending codes", [](COBDInterface& o) { o.readPendingCodes(); }, {"07\r\n"}, {100}, true},
        {"clear codes", [](COBDInterface& o) { o.clearCodes(); }, {"04\r\n", "0101\r\n", "03\r\n"}, {}, true},
        {"free command", [](COBDInterface& o) { o.sendFreeCommand("ati"); }, {"ati\r\n"}, {}, false},
        {"free command of 60", [](COBDInterface& o) { o.sendFreeCommand(std::string(60, 'a')); },
         {std::string(60, 'a') + "\r\n"}, {}, false},
        {"free command of 61 refused", [](COBDInterface& o) { o.sendFreeCommand(std::string(61, 'a')); }, {}, {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obd.setBusy(false);
        pauses.clear();
        c.run(obd);
        EXPECT_EQ(drain(), c.requests);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(obd.busy(), c.busy);
        EXPECT_EQ(model.busy(), c.busy);
    }
    obd.setProtocol(10);  // no such list entry
    EXPECT_TRUE(drain().empty());
}

// A slot holds one packet: 62 text bytes with CR LF at most; longer is refused
// (never cut), and the status line says so.
TEST_F(COBDInterfaceTest, TextLongerThanAPacketIsRefusedWithAStatus) {
    // 60 letters and CR LF make 62 bytes, the longest text accepted; one letter more makes 63.
    const std::string fits = std::string(60, 'A') + "\r\n";
    const std::string tooLong = std::string(61, 'A') + "\r\n";
    EXPECT_EQ(obd.enqueue(fits), EnqueueResult::Queued);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(obd.enqueue(tooLong), EnqueueResult::TooLong);
    EXPECT_EQ(status(), "A parancs túl hosszú (legfeljebb 60 karakter), nem lett elküldve.");
    obd.sendFreeCommand(std::string(61, 'B'));
    // Only the first text is there, so neither refused one took up a slot.
    EXPECT_EQ(drain(), std::vector<std::string>{fits});
}

TEST_F(COBDInterfaceTest, FullBufferRefusesTheRequestWithAStatus) {
    // Queues kSlots - 1 requests, which is all the buffer holds: one slot always stays unused.
    for (std::size_t i = 0; i + 1 < ObdCommandBuffer::kSlots; ++i) ASSERT_EQ(obd.enqueue("0100\r\n"), EnqueueResult::Queued);
    EXPECT_EQ(obd.enqueue("03\r\n"), EnqueueResult::Full);
    EXPECT_EQ(status(), "A parancssor megtelt, a parancs nem lett elküldve.");
    const std::vector<std::string> queued = drain();
    EXPECT_EQ(queued.size(), ObdCommandBuffer::kSlots - 1);
    // The last entry is still the old one, so the refused "03" overwrote nothing.
    EXPECT_EQ(queued.back(), "0100\r\n");
    // Room again once the link has taken them; the indices wrap.
    EXPECT_EQ(obd.enqueue("03\r\n"), EnqueueResult::Queued);
    EXPECT_EQ(drain(), std::vector<std::string>{"03\r\n"});
}

// A sequence the buffer does not take whole leaves busy alone: no prompt would end it.
TEST_F(COBDInterfaceTest, RefusedRequestEndsTheSequenceWithoutBusy) {
    obd.setBusy(false);
    // Stops one request earlier than the full-buffer test, leaving room for exactly one more.
    for (std::size_t i = 0; i + 2 < ObdCommandBuffer::kSlots; ++i) ASSERT_EQ(obd.enqueue("0100\r\n"), EnqueueResult::Queued);
    obd.connectVehicle();  // "atpc" fits, "0100" does not
    EXPECT_FALSE(obd.busy());
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(status(), "A parancssor megtelt, a parancs nem lett elküldve.");
    const std::vector<std::string> queued = drain();
    ASSERT_EQ(queued.size(), ObdCommandBuffer::kSlots - 1);
    // The part of a sequence queued before the refusal stays queued; it is not taken back.
    EXPECT_EQ(queued.back(), "atpc\r\n");
}

TEST_F(COBDInterfaceTest, EnqueueWaitsForTheLinkToLetGoOfTheLock) {
    ObdCommandBuffer buffer;
    ASSERT_EQ(buffer.lock().wait(0), WaitResult::Signalled);
    // The link holds the lock for at most one pipe write; enqueue waits it out.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the stand-in link's pipe write
        buffer.lock().release();
    });
    EXPECT_EQ(buffer.enqueue("0100\r\n"), EnqueueResult::Queued);
    release.join();
}

TEST_F(COBDInterfaceTest, EchoMarksTheRequestAtTheReadIndex) {
    // A received line and whether it counts as the echo of "atpc". Letter case is ignored, and the
    // shorter "at" still counts, but a bare line end does not.
    struct Case {
        const char* line;
        bool echo;
    };
    const Case cases[] = {
        {"atpc\r\n", true}, {"ATPC\r\n", true}, {"atpx\r\n", false}, {"OK\r\n", false}, {"\r\n", false}, {"at\r\n", true},
    };
    ObdCommandBuffer& buffer = obd.commandBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(obd.enqueue("atpc\r\n"), EnqueueResult::Queued);
        // The second request shows that the mark stays on the slot at the read index and does not
        // reach the next one.
        ASSERT_EQ(obd.enqueue("0100\r\n"), EnqueueResult::Queued);
        buffer.markEcho(c.line);
        {
            // The inner block lets go of the lock before drain() takes it again; waiting for it
            // while still holding it would never end.
            SemaphoreGuard guard(buffer.lock(), kWaitForever);
            EXPECT_EQ(buffer.head().echoSeen != 0, c.echo);
            buffer.advanceRead();
            EXPECT_EQ(buffer.head().echoSeen, 0);
        }
        drain();
    }
    buffer.markEcho("atpc\r\n");  // empty buffer: nothing to mark
    // A mark made on the empty buffer must not show up on the request that fills the slot
    // afterwards.
    obd.enqueue("atpc\r\n");
    SemaphoreGuard guard(buffer.lock(), kWaitForever);
    EXPECT_EQ(buffer.head().echoSeen, 0);
}

TEST_F(COBDInterfaceTest, SelectionPacketWithoutAConnectionFails) {
    // The fixture never opens a connection, so the write reports failure and the read returns zero
    // bytes.
    EXPECT_FALSE(obd.writeSelection(COBDInterface::Pids{}));
    std::uint8_t packet[64];
    EXPECT_EQ(obd.readRaw(packet, sizeof packet, 1), 0u);
}

}  // namespace
}  // namespace kvx
