// The OBD value rows in the graph pane, as the main window attaches them:
// a live display of sines with the simulated car's answers in the blocks,
// one answer every 7 blocks (about 50 ms), the data block's PIDs in turn.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "acquisition/SampleStore.h"
#include "graph/GraphModel.h"
#include "graph/Scales.h"
#include "graph/ViewCommands.h"
#include "graph/widgets/CGraphWnd.h"
#include "graph/widgets/PaintHelpers.h"
#include "obd/ObdRowSet.h"
#include "obd/widgets/ObdRowDrawing.h"
#include "platform/MarshalledEvents.h"
#include "platform/MemoryStatus.h"
#include "platform/NotificationDispatcher.h"
#include "simulator/Scenario.h"
#include "simulator/VehicleModel.h"
#include "support/ScriptedPrompts.h"
#include "support/widgets/GraphPaneHarness.h"
#include "types/ChannelView.h"

namespace kvx {
namespace {

constexpr std::array<std::uint8_t, 8> kPids = {0x0C, 0x0D, 0x05, 0x11, 0x04, 0x0F, 0x10, 0x0B};
constexpr std::uint32_t kBlocksPerAnswer = 7;

class ObdRowsPaneTest : public ::testing::Test, public test::GraphPaneHarness {
protected:
    void SetUp() override {
        store = std::make_unique<SampleStore>(memory, prompts, events);
        model = std::make_unique<GraphModel>(*store);
        store->setOwnerDispatcher(&dispatcher);
        rows = std::make_unique<ObdRowSet>(model->obdChannels());
        drawing = std::make_unique<ObdRowDrawing>(model->obdChannels());
        model->setObdPositionDecoder(&obdvalue::rowY);
        model->setObdValueReader(&obdvalue::rowAnswerValue);
        graph.setObdRows(rows.get(), drawing.get());
        graph.setAcquisitionRunningFlag(&running);
        graph.resize(1024, 768);
        graph.show();
        graph.attachStore(model.get());
        graph.setDisplayMode(DisplayMode::TimeGraph);
        view::setTimeBase(model->view(), graph.layout(), 10);  // 250 ms/div: 2.5 s on the screen
        sim::Scenario scenario = sim::Scenario::benchCar();
        scenario.vehicle.topSpeed = 90.0;
        scenario.vehicle.cycleSeconds = 8.0;
        scenario.vehicle.warmUpSeconds = 20.0;
        car.setVehicle(scenario.vehicle);
    }
    void TearDown() override {
        graph.attachStore(nullptr);
        graph.setObdRows(nullptr, nullptr);
        store.reset();
    }

    // Blocks of eight sines, and in every 7th block the car's answer to the next PID of the block.
    void feed(std::size_t pidCount, std::uint32_t blocks) {
        ASSERT_TRUE(store->setChannelCount(8));
        std::size_t next = 0;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            SampleBlock block{};
            block.minimum.fill(0xFFFF);
            block.maximum.fill(0);
            for (std::size_t k = 0; k < block.samples.size(); ++k) {
                const std::size_t c = k % 8;
                const double t = b * 7168.0 + static_cast<double>(k / 8) * 16.0;
                const double volts = (0.5 + 0.2 * c) * std::sin(2 * 3.14159265358979 * t / (800000.0 + 150000.0 * c) + c);
                const auto v = static_cast<std::uint16_t>(std::lround(scales::kZeroValue + volts * scales::kUnitsPerVolt));
                block.samples[k] = v;
                block.minimum[c] = std::min(block.minimum[c], v);
                block.maximum[c] = std::max(block.maximum[c], v);
            }
            if (b % kBlocksPerAnswer == 0) {
                const std::uint8_t pid = kPids[next++ % pidCount];
                ObdSlot& slot = block.obd[0];
                slot.pid = pid;
                car.mode01(pid, (b + 1) * 7168.0 / 1e6, slot.data.data());
            }
            ASSERT_TRUE(store->appendBlock(block));
        }
    }

    void apply(std::size_t pidCount) {
        std::array<ObdPidItem, kObdDataBlockPairs> pairs{};
        for (std::size_t k = 0; k < pidCount; ++k) pairs[k] = ObdPidItem{kPids[k], 0};
        graph.changeObdRowCount(rows->applyDataBlock(pairs));
        dispatcher.serveSends();
    }

    int pixelsOf(const Rect& r, std::uint32_t colour) {
        const QImage& image = graph.frameImage();
        const QRgb wanted = paint::toQColor(colour).rgb() & 0xFFFFFFu;
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == wanted;
        return n;
    }

    int litPixels(const Rect& r) {
        const QImage& image = graph.frameImage();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += (image.pixel(x, y) & 0xFFFFFFu) != 0;
        return n;
    }

    FixedMemoryStatus memory{kRingBytes + 1};
    ScriptedPrompts prompts;
    std::atomic<bool> running{true};  // a live display
    std::unique_ptr<GraphModel> model;  // declared first: it outlives the store, whose fill thread writes its rows
    std::unique_ptr<SampleStore> store;
    std::unique_ptr<ObdRowSet> rows;
    std::unique_ptr<ObdRowDrawing> drawing;
    sim::VehicleModel car;
};

TEST_F(ObdRowsPaneTest, ALiveDisplayDrawsOneRowPerItemOfTheDataBlock) {
    for (const std::size_t count : {std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE(count);
        store->clear();
        apply(count);
        EXPECT_EQ(graph.layout().obdRowCount(), static_cast<int>(count));
        feed(count, 700);
        ASSERT_TRUE(drawFreshFrame());
        for (std::size_t k = 0; k < count; ++k) {
            const ObdRowRects& r = graph.layout().obdRow(static_cast<int>(k));
            // The steps; a value at the lower end lies on the time axis, one below the inner area.
            const Rect steps{r.inner.left, r.inner.top, r.inner.right, r.inner.bottom + 1};
            EXPECT_GT(pixelsOf(steps, kDefaultChannelColours[k]), 50) << k;
            // The texts, antialiased: lit pixels inside the label's frame.
            const Rect inside{r.label.left + 3, r.label.top + 3, r.label.right - 3, r.label.bottom - 3};
            EXPECT_GT(litPixels(inside), 20) << k;
            // Cursor A's value, not "-": the rows have answers under it.
            EXPECT_NE(obdvalue::cursorValue(model->obdChannel(k)).textView(), "-") << k;
        }
        const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(graph.frameImage().save(QStringLiteral("%1/obd_rows_%2.png").arg(dir).arg(count)));
        }
    }
    // Default View: the rows stay laid out but draw nothing until the next block.
    view::defaultView(model->view(), graph.layout(), rows.get(), nullptr);
    ASSERT_TRUE(drawFreshFrame());
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(pixelsOf(graph.layout().obdRow(static_cast<int>(k)).row, kDefaultChannelColours[k]), 0) << k;
}

}  // namespace
}  // namespace kvx
