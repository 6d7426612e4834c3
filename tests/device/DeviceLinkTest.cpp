/*
 * Checks DeviceLink without hardware: a ScriptedBackend takes the place of the USB library, hands
 * out queued transfer results and records the traffic, while ScriptedPrompts collects messages and
 * RecordingEvents collects posted events. A test scripts the backend, calls the link, then
 * compares the return code with what was recorded, so results must be queued before the call that
 * uses them. Two parameterised suites cover failed opens and the result codes of transact(). The
 * later tests cover a vanishing device, also with several threads on one pipe, and then
 * reconnecting, change notifications and destruction.
 */
#include "device/DeviceLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <chrono>
#include <thread>

#include "ScriptedBackend.h"
#include "device/LoggerContract.h"
#include "support/ScriptedPrompts.h"
#include "platform/WorkerEvents.h"
#include "support/RecordingEvents.h"

namespace kvx {
namespace {

using test::RecordingEvents;
using test::ScriptedBackend;
using Dir = UsbBackend::Direction;
using logger::Pipe;

// Looping over these three pipes in both directions gives the six handles that the open counts
// below refer to.
constexpr Pipe kPipes[] = {Pipe::Cmd, Pipe::Data, Pipe::Obd};

// Tests that need a link in another state build a local one, which hides the member; the optional
// then stays empty, so the backend serves a single link.
class DeviceLinkTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need that. The records are cleared last, so that an
    // index such as writes[0] means the test's own first transfer.
    void openLink() {
        link.emplace(backend, prompts, &sink);
        ASSERT_EQ(link->openPipes(), 0);
        ASSERT_TRUE(link->isConnected());
        backend.clearRecords();
    }

    ScriptedBackend backend;
    ScriptedPrompts prompts;
    RecordingEvents sink;
    // Declared last so that it is destroyed first: the link's destructor closes open pipes and
    // still needs the backend.
    std::optional<DeviceLink> link;
};

TEST_F(DeviceLinkTest, MissingLibraryIsReportedOnceAndEveryPipeOpenFails) {
    // Must be set before the link is built, because the message is already expected right after
    // the constructor.
    backend.loadSucceeds = false;
    DeviceLink link(backend, prompts, &sink);
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{"Error loading libusb-1.0"});
    EXPECT_FALSE(link.isLibraryLoaded());
    EXPECT_FALSE(link.isDevicePresent());
    EXPECT_FALSE(link.detectDevice());
    for (Pipe p : kPipes) {
        EXPECT_EQ(link.handle(p, Dir::Write), DeviceLink::kInvalidHandle);
        EXPECT_EQ(link.handle(p, Dir::Read), DeviceLink::kInvalidHandle);
    }
    // The same code as for a CMD pipe that cannot be opened, see the AllPipes table.
    EXPECT_EQ(link.openPipes(), 1);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(backend.openCount(), 0u);
}

TEST_F(DeviceLinkTest, DetectionAsksForTheLoggersVendorAndProductIdAndStoresTheResult) {
    backend.present = false;
    DeviceLink link(backend, prompts, &sink);
    // An id is recorded although detectDevice() has not been called yet: the constructor does a
    // first detection itself.
    const std::optional<UsbBackend::DeviceId> asked = backend.lastDetectedId();
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->vendorId, 0x04D8);
    EXPECT_EQ(asked->productId, 0x000C);
    EXPECT_FALSE(link.isDevicePresent());
    backend.present = true;
    EXPECT_TRUE(link.detectDevice());
    EXPECT_TRUE(link.isDevicePresent());
    EXPECT_TRUE(prompts.messageTexts().empty());
}

TEST_F(DeviceLinkTest, OpenAndCloseAllSixHandles) {
    DeviceLink link(backend, prompts, &sink);
    ASSERT_EQ(link.openPipes(), 0);
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(backend.openCount(), 6u);
    // A set drops duplicates, so a size of 6 proves that no two directions or pipes share a
    // handle.
    std::set<UsbBackend::Handle> handles;
    for (Pipe p : kPipes) {
        handles.insert(link.handle(p, Dir::Write));
        handles.insert(link.handle(p, Dir::Read));
    }
    EXPECT_EQ(handles.size(), 6u);
    EXPECT_EQ(handles.count(DeviceLink::kInvalidHandle), 0u);

    EXPECT_EQ(link.closePipes(), 0);
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(backend.openCount(), 0u);
    EXPECT_EQ(backend.closeCount(), 6u);
    // A second close (two disconnects in a row) finds nothing left to close.
    EXPECT_EQ(link.closePipes(), 0);
    EXPECT_EQ(backend.closeCount(), 6u);
    EXPECT_EQ(backend.misuses(), 0u);
}

// The result is the pipe's number, 1 to 3, whichever direction fails: a failed Data read and a
// failed Data write both give 2.
struct OpenFailureCase {
    Pipe endpoint;
    Dir direction;
    int result;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << "pipe " << static_cast<int>(c.endpoint) << (c.direction == Dir::Read ? " read" : " write"); }

class PipeOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(PipeOpenFailure, ReportsThePipeAndLeavesNothingOpen) {
    const OpenFailureCase& c = GetParam();
    ScriptedBackend backend;
    ScriptedPrompts prompts;
    // Just one of the six opens fails per case; the other five are free to succeed.
    backend.failingOpens.insert({c.endpoint, c.direction});
    DeviceLink link(backend, prompts);
    EXPECT_EQ(link.openPipes(), c.result);
    EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{c.message});
    EXPECT_FALSE(link.isConnected());
    // Handles opened before the failing one must be closed again, so the count is 0 whichever of
    // the six fails.
    EXPECT_EQ(backend.openCount(), 0u);
    for (Pipe p : kPipes) EXPECT_EQ(link.handle(p, Dir::Read), DeviceLink::kInvalidHandle);
    // Nothing can be sent on a link whose open failed.
    const std::uint8_t byte = 0;
    std::uint8_t reply[1];
    EXPECT_EQ(link.transact({&byte, 1}, reply, 10, 10).result, DeviceLink::kNotOpen);
    EXPECT_TRUE(backend.writes().empty());
}

// Three pipes in two directions. The texts are compared byte for byte, accents included, so the
// encoding of this file matters.
INSTANTIATE_TEST_SUITE_P(
    AllPipes, PipeOpenFailure,
    ::testing::Values(
        OpenFailureCase{Pipe::Cmd, Dir::Write, 1, "Nem sikerült csatlakozni az eszközhöz. (CMD Pipe)"},
        OpenFailureCase{Pipe::Cmd, Dir::Read, 1, "Nem sikerült csatlakozni az eszközhöz. (CMD Pipe)"},
        OpenFailureCase{Pipe::Data, Dir::Write, 2, "Nem sikerült csatlakozni az eszközhöz. (Data Pipe)"},
        OpenFailureCase{Pipe::Data, Dir::Read, 2, "Nem sikerült csatlakozni az eszközhöz. (Data Pipe)"},
        OpenFailureCase{Pipe::Obd, Dir::Write, 3, "Nem sikerült csatlakozni az eszközhöz. (OBD Pipe)"},
        OpenFailureCase{Pipe::Obd, Dir::Read, 3, "Nem sikerült csatlakozni az eszközhöz. (OBD Pipe)"}));

// --- CMD transaction ----------------------------------------------------------

struct TransactCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool writeFails;
    ScriptedBackend::Reply reply;
    int result;
    // The expected replyLength, which stays within the three-byte buffer: a claimed count of 200
    // gives 3.
    std::uint32_t receivedLength;
};

void PrintTo(const TransactCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class TransactResult : public DeviceLinkTest, public ::testing::WithParamInterface<TransactCase> {};

TEST_P(TransactResult, Code) {
    const TransactCase& c = GetParam();
    openLink();
    // failure() without an argument does not mark the device as gone, which is why the link must
    // still be connected at the end.
    if (c.writeFails) backend.queueWriteResult(logger::Pipe::Cmd, ScriptedBackend::failure());
    // Queued even when the write fails, so the empty read list below shows that the link did not
    // try to read, not that there was nothing to get.
    backend.queueRead(logger::Pipe::Cmd, c.reply);
    const std::uint8_t request[2] = {0x46, 0x03};
    std::uint8_t reply[3] = {};
    // The two time-outs differ so that swapping them would be noticed.
    const DeviceLink::Transaction t = link->transact(request, reply, 10000, 9000);
    EXPECT_EQ(t.result, c.result);
    EXPECT_EQ(t.replyLength, c.receivedLength);

    const auto writes = backend.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].endpoint, logger::Pipe::Cmd);
    EXPECT_EQ(writes[0].data, (std::vector<std::uint8_t>{0x46, 0x03}));
    EXPECT_EQ(writes[0].timeoutMs, 10000u);
    const auto reads = backend.reads();
    if (c.writeFails) {
        EXPECT_TRUE(reads.empty());
    } else {
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].length, 3u);  // never more than expected is read
        EXPECT_EQ(reads[0].timeoutMs, 9000u);
    }
    // Failures that are not a vanished device leave the link connected.
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost), 0u);
}

// Three bytes are asked for. All three give 1, fewer give 2 even when none came, a failed write
// gives 3 and a failed read 4. A count above the request is none of these and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, TransactResult,
    ::testing::Values(TransactCase{"Complete", false, ScriptedBackend::replyWith({0x46, 0xE4, 0x00}), 1, 3},
                      TransactCase{"TwoOfThree", false, ScriptedBackend::replyWith({0x46, 0xE4}), 2, 2},
                      TransactCase{"Empty", false, ScriptedBackend::replyWith({}), 2, 0},
                      TransactCase{"WriteFails", true, {}, 3, 0},
                      TransactCase{"ReadFails", false, ScriptedBackend::failure(), 4, 0},
                      TransactCase{"ClaimedLongerThanAsked", false, ScriptedBackend::count(200), 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLinkTest, TransactionOnClosedLinkSendsNothing) {
    DeviceLink link(backend, prompts, &sink);
    const std::uint8_t byte = 0;
    std::uint8_t reply[3];
    const DeviceLink::Transaction t = link.transact({&byte, 1}, reply, 10, 10);
    EXPECT_EQ(t.result, DeviceLink::kNotOpen);
    EXPECT_EQ(t.replyLength, 0u);
    EXPECT_TRUE(backend.writes().empty());
}

TEST_F(DeviceLinkTest, WritesReportOneOrZero) {
    openLink();
    const std::uint8_t record[2] = {0x41, 0x01};
    EXPECT_EQ(link->writeCmd(record, 2, 1000), 1);
    EXPECT_EQ(link->writeObd(record, 2, 500), 1);
    // The two writes above succeeded with nothing queued; this result is used up by the next CMD
    // write.
    backend.queueWriteResult(logger::Pipe::Cmd, ScriptedBackend::failure());
    EXPECT_EQ(link->writeCmd(record, 2, 1000), 0);
    const auto writes = backend.writes();
    // The failed write reached the backend and counts too. The two after closePipes() are refused
    // earlier, so the number stays at 3.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].endpoint, logger::Pipe::Obd);
    EXPECT_EQ(writes[1].timeoutMs, 500u);
    link->closePipes();
    EXPECT_EQ(link->writeCmd(record, 2, 1000), 0);
    EXPECT_EQ(link->writeObd(record, 2, 1000), 0);
    EXPECT_EQ(backend.writes().size(), 3u);
}

TEST_F(DeviceLinkTest, DataReadUsesTwentyMillisecondsAndReturnsTheCount) {
    openLink();
    // Replies are used in order: a full buffer, a short one, then nothing queued for the third
    // read.
    backend.queueRead(logger::Pipe::Data, ScriptedBackend::replyWith(std::vector<std::uint8_t>(4096, 7)));
    backend.queueRead(logger::Pipe::Data, ScriptedBackend::replyWith(std::vector<std::uint8_t>(1000, 7)));
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(link->readData(buffer.data(), 4096), 4096u);
    EXPECT_EQ(link->readData(buffer.data(), 4096), 1000u);
    EXPECT_EQ(link->readData(buffer.data(), 4096), 0u);  // a time-out
    const auto reads = backend.reads();
    ASSERT_EQ(reads.size(), 3u);
    for (const auto& r : reads) {
        EXPECT_EQ(r.endpoint, logger::Pipe::Data);
        EXPECT_EQ(r.timeoutMs, 20u);
    }
    EXPECT_TRUE(link->isConnected());
}

TEST_F(DeviceLinkTest, ReadsSleepWithoutTouchingThePipeWhileNotConnected) {
    DeviceLink link(backend, prompts, &sink);
    std::uint8_t buffer[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.readData(buffer, sizeof buffer), 0u);
    EXPECT_EQ(link.readObd(buffer, sizeof buffer, 100), 0u);
    // Two calls must take at least 20 ms, so a polling loop does not spin while there is no
    // connection. Only a lower bound is checked, since a loaded machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_TRUE(backend.reads().empty());
}

// --- connection loss -----------------------------------------------------------

TEST_F(DeviceLinkTest, UnplugDuringStreamingPostsOneDataLossAndLaterReadsSleep) {
    openLink();
    // Kept to show later that losing the Data pipe leaves this very handle in place, not a
    // reopened one.
    const auto cmdWrite = link->handle(Pipe::Cmd, Dir::Write);
    backend.queueRead(logger::Pipe::Data, ScriptedBackend::replyWith(std::vector<std::uint8_t>(4096, 1)));
    std::vector<std::uint8_t> buffer(4096);
    EXPECT_EQ(link->readData(buffer.data(), 4096), 4096u);
    backend.unplug();
    // This read meets the missing device. It takes both directions of the Data pipe out of use,
    // and one lost pipe is enough for isConnected() to turn false.
    EXPECT_EQ(link->readData(buffer.data(), 4096), 0u);
    EXPECT_FALSE(link->isConnected());
    EXPECT_EQ(link->handle(Pipe::Data, Dir::Write), DeviceLink::kInvalidHandle);
    EXPECT_EQ(link->handle(Pipe::Data, Dir::Read), DeviceLink::kInvalidHandle);
    // The other pipes stay open until the disconnect sequence closes them.
    EXPECT_EQ(link->handle(Pipe::Cmd, Dir::Write), cmdWrite);
    EXPECT_NE(link->handle(Pipe::Obd, Dir::Read), DeviceLink::kInvalidHandle);

    const std::size_t readsBefore = backend.reads().size();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(link->readData(buffer.data(), 4096), 0u);
    // Five sleeping reads at 10 ms or more each.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(backend.reads().size(), readsBefore);

    const auto notes = sink.notes();
    // The failing read posted the event; the five after it did not reach the backend and so had
    // nothing to report.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, test::Ev::ConnectionLost);
    EXPECT_EQ(notes[0].value, static_cast<std::uint32_t>(LinkPipe::Data));

    link->closePipes();
    EXPECT_EQ(backend.openCount(), 0u);
    EXPECT_EQ(backend.misuses(), 0u);
}

TEST_F(DeviceLinkTest, EachPipeReportsItsOwnLoss) {
    openLink();
    backend.unplug();
    const std::uint8_t record[2] = {0x41, 0x00};
    std::uint8_t reply[3];
    // The unplugged device is met in the write half, so the result is kWriteFailed and the CMD
    // pipe is lost.
    EXPECT_EQ(link->transact({record, 1}, reply, 10, 10).result, DeviceLink::kWriteFailed);
    EXPECT_EQ(link->writeObd(record, 2, 10), 0);
    EXPECT_EQ(link->writeCmd(record, 2, 10), 0);  // CMD pipe already taken out of use
    // The value is the pipe's number: 1 is CMD, 2 Data and 3 OBD. Data has no loss because no
    // transfer was tried on it; a loss is noticed per pipe, by a failing transfer.
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 1), 1u);
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 3), 1u);
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 2), 0u);
}

TEST_F(DeviceLinkTest, ReadFailureOfTheTransactionReportsTheCmdPipe) {
    openLink();
    // The argument true marks the device as gone. The write before it still succeeds, so only the
    // read can raise the loss.
    backend.queueRead(logger::Pipe::Cmd, ScriptedBackend::failure(true));
    const std::uint8_t request = 0;
    std::uint8_t reply[3];
    EXPECT_EQ(link->transact({&request, 1}, reply, 10, 10).result, DeviceLink::kReadFailed);
    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 1), 1u);
    EXPECT_FALSE(link->isConnected());
}

TEST_F(DeviceLinkTest, ConcurrentLossOnOnePipeIsReportedOnceAndNoClosedHandleIsUsed) {
    openLink();
    std::atomic<bool> stop{false};
    // The OBD thread keeps reading while the user-interface thread writes on the
    // same pipe; the device vanishes in the middle of it.
    std::thread reader([&] {
        std::uint8_t buffer[64];
        while (!stop.load()) link->readObd(buffer, sizeof buffer, 1);
    });
    std::thread dataReader([&] {
        std::uint8_t buffer[64];
        while (!stop.load()) link->readData(buffer, sizeof buffer);
    });
    const std::uint8_t record[4] = {0x52, 2, 'A', 'T'};
    for (int i = 0; i < 200; ++i) link->writeObd(record, 4, 1);
    backend.unplug();
    // These writes make sure that the OBD pipe meets the missing device, whatever the reader
    // threads are doing.
    for (int i = 0; i < 200; ++i) link->writeObd(record, 4, 1);
    // A window in which the readers keep meeting the gone device: none may report it twice.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.store(true);
    reader.join();
    dataReader.join();

    EXPECT_EQ(sink.count(test::Ev::ConnectionLost, 3), 1u);
    // At most one, not exactly one: the data reader may not get a read in between the unplugging
    // and the stop.
    EXPECT_LE(sink.count(test::Ev::ConnectionLost, 2), 1u);
    // Checked before closePipes() as well, so that a misuse by the racing threads is told apart
    // from one while closing.
    EXPECT_EQ(backend.misuses(), 0u);
    link->closePipes();
    EXPECT_EQ(backend.openCount(), 0u);
    EXPECT_EQ(backend.misuses(), 0u);
}

// Two operations on one pipe are both inside the backend when the device goes,
// and both fail with the device gone: exactly one connection loss is raised.
TEST(DeviceLinkLoss, TwoOperationsInFlightOnOnePipeRaiseOneConnectionLoss) {
    enum class Op { Write, Read };
    struct Case {
        const char* name;
        Op first;
        Op second;
    };
    for (const Case& c : {Case{"write and read", Op::Write, Op::Read}, Case{"two writes", Op::Write, Op::Write},
                          Case{"two reads", Op::Read, Op::Read}}) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        ScriptedPrompts prompts;
        RecordingEvents events;
        DeviceLink link(backend, prompts, &events);
        ASSERT_EQ(link.openPipes(), 0);
        backend.unplug();
        // Unplugged first, then held: both transfers get past the link's check for an open pipe
        // before either learns of the loss.
        backend.holdTransfers(2);  // neither returns before both are in flight
        auto run = [&link](Op op) {
            std::uint8_t buffer[64] = {0x52, 2, 'A', 'T'};
            if (op == Op::Write)
                EXPECT_EQ(link.writeObd(buffer, 4, 1), 0);
            else
                EXPECT_EQ(link.readObd(buffer, sizeof buffer, 1), 0u);
        };
        // The second operation needs its own thread, and it must start first: run(c.first) blocks
        // in the backend until both transfers are there.
        std::thread other([&] { run(c.second); });
        run(c.first);
        other.join();

        EXPECT_EQ(events.count(test::Ev::ConnectionLost), 1u);
        // Together with the total of 1 above, this shows that the single event names the OBD pipe
        // and that no other pipe was blamed.
        EXPECT_EQ(events.count(test::Ev::ConnectionLost, static_cast<std::uint32_t>(LinkPipe::Obd)), 1u);
        EXPECT_FALSE(link.isConnected());
        link.closePipes();
        EXPECT_EQ(backend.openCount(), 0u);
        EXPECT_EQ(backend.misuses(), 0u);
    }
}

TEST_F(DeviceLinkTest, TimeoutIsNotAConnectionLoss) {
    openLink();
    // The same failed read as in the loss tests, but with the device still present; that flag
    // alone decides whether the link is dropped.
    backend.queueRead(logger::Pipe::Obd, ScriptedBackend::failure(false));
    std::uint8_t buffer[64];
    EXPECT_EQ(link->readObd(buffer, sizeof buffer, 300), 0u);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(sink.notes().size(), 0u);
    EXPECT_EQ(backend.reads().at(0).timeoutMs, 300u);
}

TEST_F(DeviceLinkTest, ReconnectAfterLossOpensFreshHandles) {
    openLink();
    backend.queueRead(logger::Pipe::Data, ScriptedBackend::failure(true));
    std::uint8_t buffer[64];
    link->readData(buffer, sizeof buffer);
    ASSERT_FALSE(link->isConnected());
    // Called without closePipes(), so the four CMD and OBD handles are still open. A count of 6
    // afterwards, not 10, shows that they were not left behind under new ones.
    EXPECT_EQ(link->openPipes(), 0);
    EXPECT_TRUE(link->isConnected());
    EXPECT_EQ(backend.openCount(), 6u);  // the lost pipe's handles were closed, not leaked
    EXPECT_EQ(backend.misuses(), 0u);
}

TEST_F(DeviceLinkTest, DeviceChangesArePostedWhileWatched) {
    DeviceLink link(backend, prompts, &sink);
    // Nobody is watching yet, so this change must not be posted.
    backend.fireDeviceChange();
    EXPECT_EQ(sink.count(test::Ev::DeviceChanged), 0u);
    link.startDeviceChangeNotifications();
    backend.fireDeviceChange();
    backend.fireDeviceChange();
    // One event for each change; two in a row are not merged.
    EXPECT_EQ(sink.count(test::Ev::DeviceChanged), 2u);
    link.stopDeviceChangeNotifications();
    // The callback must be gone from the backend, or a later change could call into a link that no
    // longer exists.
    EXPECT_FALSE(backend.hasDeviceChangeCallback());
}

TEST_F(DeviceLinkTest, LibraryVersionAndNameComeFromTheBackend) {
    backend.version = 0x01020304;
    DeviceLink link(backend, prompts);
    EXPECT_EQ(link.libraryVersion(), 0x01020304u);
    EXPECT_EQ(link.libraryName(), "libusb");
}

TEST_F(DeviceLinkTest, DestructionClosesOpenPipes) {
    {
        // The inner scope ends the link's life before the count is read, while the fixture's
        // backend lives on.
        DeviceLink link(backend, prompts);
        ASSERT_EQ(link.openPipes(), 0);
    }
    EXPECT_EQ(backend.openCount(), 0u);
}

}  // namespace
}  // namespace kvx
