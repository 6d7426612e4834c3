// The OBD value rows from the simulated car: the data block's PIDs polled by
// the simulated logger into the DATA stream, through the real reader,
// converter and fill threads into the rows; then saved and opened again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "acquisition/PacketRing.h"
#include "acquisition/SampleStore.h"
#include "app/AcquisitionController.h"
#include "device/CommandProtocol.h"
#include "device/DeviceLink.h"
#include "device/LoggerContract.h"
#include "EndToEndProgram.h"
#include "graph/CGraphLayout.h"
#include "graph/TimeBaseTable.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowSet.h"
#include "obd/ObdValueDecoder.h"
#include "platform/MemorySettingsStore.h"
#include "platform/MemoryStatus.h"
#include "recording/FileCommands.h"
#include "recording/RecordingFiles.h"
#include "SilencingBackend.h"
#include "simulator/SimulatedBackend.h"
#include "simulator/VehicleModel.h"
#include "support/RecordingEvents.h"
#include "support/ScriptedPrompts.h"
#include "support/WaitUntil.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::array<std::uint8_t, 3> kPids = {0x0C, 0x0D, 0x05};  // engine speed, vehicle speed, coolant
constexpr std::uint64_t kAcquiredUs = 8'000'000;
constexpr int kTimeBase = 10;                 // 250 ms/div: 2.5 s on the screen
constexpr std::uint64_t kPositionUs = 4'000'000;
// The logger polls one data-block PID every 7 packets, in turn: each of the
// three comes again after 21 packets. An answer shown at a column was polled
// at most that long before the column's time, and it reaches the store with
// the packet it went out in, whose end is its polling time.
constexpr double kPollRoundUs = 21.0 * 7168.0;
constexpr double kPacketUs = 7168.0;

// The graph as the file commands and the acquisition see it, with the layout of a 1024 x 768 pane.

sim::Scenario drivingCar() {
    sim::Scenario scenario = sim::Scenario::benchCar();
    scenario.vehicle.topSpeed = 110.0;
    scenario.vehicle.cycleSeconds = 12.0;
    scenario.vehicle.coolantStart = 20.0;
    scenario.vehicle.warmUpSeconds = 10.0;
    return scenario;
}

// What one row shows at one cursor column.
struct Reading {
    bool shown = false;
    double value = 0.0;
};

class ObdRowsEndToEndTest : public ::testing::Test, public test::EndToEndProgram {
protected:
    ObdRowsEndToEndTest() : EndToEndProgram("kvx-obd-rows-e2e", DisplayMode::TimeGraph, true) {
        scenario = drivingCar();
        logger->setScenario(scenario);
        logger->setUnpaced(true);  // as fast as the reader reads; nothing is lost
        car.setVehicle(scenario.vehicle);
        model.setObdPositionDecoder(&obdvalue::rowY);
        model.setObdValueReader(&obdvalue::rowAnswerValue);
        view::setTimeBase(model.view(), graph.layout, kTimeBase);
        controller.connect();
    }

    // The control panel's "apply": the logger keeps the PIDs, the main window the rows.
    void applyDataBlock() {
        std::array<ObdPidItem, kObdDataBlockPairs> pairs{};
        std::array<std::uint8_t, logger::kObdSelectionLength> packet{};
        packet[0] = logger::kObdSelection;
        packet[1] = static_cast<std::uint8_t>(logger::kObdSelectionPids);
        for (std::size_t k = 0; k < kPids.size(); ++k) {
            pairs[k] = ObdPidItem{kPids[k], 0};
            packet[logger::kObdHeaderBytes + k] = kPids[k];
        }
        ASSERT_NE(link.writeObd(packet.data(), static_cast<std::uint32_t>(packet.size()), 1000), 0);
        graph.obdRowCountChanged(static_cast<std::size_t>(rows.applyDataBlock(pairs)));
    }

    void fillAt(std::uint64_t position) {
        const std::size_t before = sink.count(test::Ev::FillDone);
        // A request finding a fill running is dropped; the pane's timer would ask again.
        for (int attempt = 0; attempt < 100 && sink.count(test::Ev::FillDone) == before; ++attempt) {
            model.requestFill(position, graph.layout.plotWidth());
            sink.waitFor(test::Ev::FillDone, before + 1, 100);
        }
        ASSERT_GT(sink.count(test::Ev::FillDone), before);
    }

    Reading readingAt(std::size_t row, int cursorX) {
        view::setCursorAX(model.view(), cursorX, &rows);
        const ObdDecodedValue shown = obdvalue::cursorValue(model.obdChannel(row));
        return Reading{shown.textView() != "-", shown.value};
    }

    // The time of the end of column x - 1 (cursor A at x reads history entry x - 1).
    double cursorTimeUs(int cursorX) const {
        const double t = static_cast<double>(kTimeBaseTable[kTimeBase].usPerDiv);
        const double step = t / (graph.layout.plotWidth() / 10);
        return static_cast<double>(kPositionUs) - 5.0 * t + cursorX * step;
    }

    // Whether the car gave `value` for the PID at a polling time that an answer
    // shown at `timeUs` may have: from one polling round before it to the end of the packet.
    bool carGaveNear(std::uint8_t pid, double timeUs, double value, std::string& seen) const {
        std::ostringstream out;
        bool found = false;
        for (double t = timeUs - kPollRoundUs - kPacketUs; t <= timeUs + 2 * kPacketUs; t += 250.0) {
            std::array<std::uint8_t, 4> data{};
            if (car.mode01(pid, t / 1e6, data.data()) == 0) continue;
            const double v = obdvalue::decode(pid, 0, data).value;
            found = found || v == value;
        }
        for (const double t : {timeUs - kPollRoundUs, timeUs}) {
            std::array<std::uint8_t, 4> data{};
            car.mode01(pid, t / 1e6, data.data());
            out << " car at " << t / 1e6 << " s: " << obdvalue::decode(pid, 0, data).value;
        }
        seen = out.str();
        return found;
    }

    void acquire() {
        droppedBefore = PacketRing::program().droppedPackets();
        ASSERT_TRUE(controller.start());
        test::waitUntil([&] { return store.totalAcquiredTime() >= kAcquiredUs; }, 30s);
        ASSERT_TRUE(controller.stop());
        ASSERT_GE(store.totalAcquiredTime(), kAcquiredUs);
    }

    sim::Scenario scenario;
    sim::VehicleModel car;
    std::uint64_t droppedBefore = 0;
};

constexpr int kCursors[] = {60, 200, 333, 480, 640};

TEST_F(ObdRowsEndToEndTest, ThreeRowsShowTheCarsValuesAtCursorAAndAgainFromTheSavedFile) {
    applyDataBlock();
    ASSERT_EQ(graph.layout.obdRowCount(), 3);
    acquire();
    if (PacketRing::program().droppedPackets() != droppedBefore)
        GTEST_SKIP() << "the converter did not keep up: packets were dropped before the store";

    fillAt(kPositionUs);
    std::array<std::array<Reading, std::size(kCursors)>, kPids.size()> live{};
    for (std::size_t k = 0; k < kPids.size(); ++k) {
        const OBDChannel& row = model.obdChannel(k);
        ASSERT_TRUE(row.shows()) << k;
        // A step graph: a staircase of many answers over the 2.5 s on the screen.
        EXPECT_GE(row.shownPointCount(), 20) << k;
        int levels = 0;
        for (std::int32_t i = 1; i < row.shownPointCount(); ++i)
            levels += row.shownPoints()[static_cast<std::size_t>(i)].y != row.shownPoints()[static_cast<std::size_t>(i - 1)].y;
        EXPECT_GE(levels, 3) << "row " << k << " does not move";
        for (std::size_t c = 0; c < std::size(kCursors); ++c) {
            const int x = kCursors[c];
            live[k][c] = readingAt(k, x);
            ASSERT_TRUE(live[k][c].shown) << "row " << k << " at x " << x;
            std::string seen;
            EXPECT_TRUE(carGaveNear(kPids[k], cursorTimeUs(x), live[k][c].value, seen))
                << "row " << k << " at x " << x << " (" << cursorTimeUs(x) / 1e6 << " s) shows " << live[k][c].value
                << ";" << seen;
        }
    }
    const OBDChannel& speed = model.obdChannel(1);
    const std::vector<PixelPoint> livePoints(speed.shownPoints().begin(), speed.shownPoints().begin() + speed.shownPointCount());

    // Saved, the rows emptied, and opened again: the file brings the rows back.
    const std::string saved = (folder / "obd-rows.VNdat").string();
    prompts.answerNextFile(saved);
    ASSERT_EQ(commands.saveMemoryAs(), saved);
    ASSERT_TRUE(store.isFileShown());  // the saved file is shown at once
    commands.close();
    graph.obdRowCountChanged(static_cast<std::size_t>(rows.applyDataBlock(std::array<ObdPidItem, 8>{})));
    ASSERT_EQ(graph.layout.obdRowCount(), 1);
    ASSERT_FALSE(model.obdChannel(0).shows());
    ASSERT_EQ(commands.openRecording(saved), 0);
    EXPECT_TRUE(store.isFileShown());
    EXPECT_EQ(graph.layout.obdRowCount(), 3);

    fillAt(kPositionUs);
    for (std::size_t k = 0; k < kPids.size(); ++k) {
        EXPECT_TRUE(model.obdChannel(k).shows()) << k;
        EXPECT_EQ(model.obdChannel(k).pid(), kPids[k]) << k;
        for (std::size_t c = 0; c < std::size(kCursors); ++c) {
            const Reading again = readingAt(k, kCursors[c]);
            EXPECT_TRUE(again.shown) << k;
            EXPECT_EQ(again.value, live[k][c].value) << "row " << k << " at x " << kCursors[c];
        }
    }
    const std::vector<PixelPoint> filePoints(speed.shownPoints().begin(), speed.shownPoints().begin() + speed.shownPointCount());
    EXPECT_EQ(filePoints, livePoints);
}

}  // namespace
}  // namespace kvx
