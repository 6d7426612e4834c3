// The "Mérések" panel of the window over a shown recording of known signals:
// values with units, "–" with the reason, the span between the cursors.
#include <gtest/gtest.h>

#include <QDir>
#include <QDockWidget>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QRect>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/CommandIds.h"
#include "app/widgets/CMainFrame.h"
#include "app/widgets/MainFrameFiles.h"
#include "app/widgets/MeasurementPanel.h"
#include "graph/GraphModel.h"
#include "graph/widgets/CGraphWnd.h"
#include "recording/FileCommands.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingHeader.h"
#include "recording/SampleBlockImage.h"
#include "support/widgets/EventWaits.h"
#include "WindowWithoutLogger.h"

namespace kvx {
namespace {

using measure::MeasurementRow;
using measure::Quantity;

constexpr std::uint32_t kChannels = 4;
constexpr std::uint16_t units(double volts) { return static_cast<std::uint16_t>(std::lround(volts / kVoltsPerUnit) + kStoredZero); }

// Four channels (8 us a sample) for 2 s: a 1 kHz square of 30 % duty between
// 0 and 5 V, a 250 Hz sine of 2 V amplitude, a level of 1 V, the square again
// on a x10 channel (stored at a tenth).
bool writeSignals(const std::string& path) {
    PosixRecordingFile file;
    if (file.create(path) != 0) return false;
    RecordingHeader header;
    header.channelCount = kChannels;
    for (std::uint32_t c = 0; c < kChannels; ++c) header.channels[c].voltsPerDiv = 2.0;
    header.channels[3].x10 = 1;
    if (!WriteFileHeader(file, header).ok()) return false;
    std::vector<std::uint8_t> image(kRecordingBlockBytes);
    SampleBlock block{};
    const std::uint32_t spb = logger::kSamplesPerPacket / kChannels;
    for (std::uint32_t b = 0; b < 280; ++b) {
        for (std::uint32_t i = 0; i < spb; ++i) {
            const std::uint64_t t = std::uint64_t{b} * logger::kPacketDurationUs + 8 * i;  // microseconds
            const bool high = t % 1000 < 300;
            std::uint16_t* at = block.samples.data() + std::size_t{i} * kChannels;
            at[0] = units(high ? 5.0 : 0.0);
            at[1] = units(2.0 * std::sin(2.0 * std::numbers::pi * 250.0 * static_cast<double>(t) * 1e-6));
            at[2] = units(1.0);
            at[3] = static_cast<std::uint16_t>(units(high ? 1.2 : 0.0) | kX10Flag);
        }
        for (std::uint32_t c = 0; c < kChannels; ++c) {
            block.minimum[c] = 0xFFFF;
            block.maximum[c] = 0;
            for (std::uint32_t i = 0; i < spb; ++i) {
                block.minimum[c] = std::min(block.minimum[c], block.samples[std::size_t{i} * kChannels + c]);
                block.maximum[c] = std::max(block.maximum[c], block.samples[std::size_t{i} * kChannels + c]);
            }
        }
        encodeSampleBlock(block, std::span<std::uint8_t, kSampleBlockBytes>(image.data(), kSampleBlockBytes));
        if (file.write(image).error != 0) return false;
    }
    return true;
}

class MeasurementPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeSignals(input));
        frame = &window.create();
        frame->resize(1280, 900);
        frame->show();
        ASSERT_TRUE(frame->files().commands().open(input));
        ASSERT_TRUE(test::waitFor([&] { return frame->windowTitle().endsWith(QString::fromStdString(input)); }));
    }
    // The panel's values once a fill after `fills` has been measured.
    bool measuredAfter(std::uint64_t fills) {
        return test::waitFor([&] {
            panel().refresh();
            return panel().shownFills() > fills;
        });
    }
    MeasurementPanel& panel() { return *frame->measurementPanel(); }

    test::WindowWithoutLogger window{"measurements"};
    std::string input = window.folder.file("signals.VNdat");
    CMainFrame* frame = nullptr;
};

TEST_F(MeasurementPanelTest, ShowsEachRowsValueWithItsUnitAndTheReasonWhereThereIsNone) {
    EXPECT_FALSE(frame->measurementDock()->isVisible());
    EXPECT_EQ(frame->commandAction(cmd::kMeasurements)->text(), QStringLiteral("Mérések"));
    frame->executeCommand(cmd::kMeasurements);
    ASSERT_TRUE(frame->measurementDock()->isVisible());
    EXPECT_EQ(frame->measurementDock()->windowTitle(), QStringLiteral("Mérések"));

    struct Row {
        MeasurementRow choice;
        const char* text;
        const char* toolTip;
    };
    const Row rows[] = {
        {{true, 0, Quantity::frequency}, "1.000 kHz", ""},
        // 38 of the 125 samples of a period are high: 304 us between the crossings.
        {{true, 0, Quantity::dutyPositive}, "30.40 %", ""},
        {{true, 0, Quantity::peakToPeak}, "5.000 V", ""},
        {{true, 1, Quantity::rms}, "1.414 V", ""},
        {{true, 1, Quantity::period}, "4.000 ms", ""},
        {{true, 2, Quantity::frequency}, "–", "Nincs él"},
        {{true, 3, Quantity::maximum}, "12.00 V", ""},  // x10 applied
        {{false, 0, Quantity::minimum}, "", ""},
    };
    const std::uint64_t before = panel().shownFills();
    for (std::size_t k = 0; k < 8; ++k) panel().setRow(k, rows[k].choice);
    ASSERT_TRUE(measuredAfter(before));
    // A fill already under way may still report no data (seen under the
    // sanitizers' slower timing); the panel follows each new fill, so the
    // test waits for the file's values to arrive.
    test::waitFor([&] {
        panel().refresh();
        return panel().valueText(0) == QString::fromUtf8(rows[0].text);
    });
    for (std::size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(panel().valueText(k), QString::fromUtf8(rows[k].text));
        EXPECT_EQ(panel().valueToolTip(k), QString::fromUtf8(rows[k].toolTip));
    }

    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) {
        frame->measurementDock()->grab(QRect(QPoint(0, 0), frame->measurementDock()->sizeHint()))
            .save(QDir(dir).filePath(QStringLiteral("measure-panel.png")));
        frame->grab().save(QDir(dir).filePath(QStringLiteral("measure-window.png")));
    }

    // Between the cursors (A at 400, B at 500 of the plot: a tenth of the
    // screen): fewer periods, the same frequency; a period's row needs two rises.
    const std::uint64_t screen = panel().shownFills();
    frame->executeCommand(cmd::kCursor);
    ASSERT_TRUE(frame->graphWnd()->cursorsShown());
    ASSERT_TRUE(measuredAfter(screen));
    EXPECT_EQ(panel().valueText(0), QStringLiteral("1.000 kHz"));
    EXPECT_EQ(panel().valueText(2), QStringLiteral("5.000 V"));
}

// A row chosen while the screen stands still (a shown recording, nothing
// acquired) is measured at once: the panel's request for a fill must not wait
// for some other redraw of the graph.
TEST_F(MeasurementPanelTest, MeasuresARowChosenWhileTheScreenStandsStill) {
    frame->executeCommand(cmd::kMeasurements);
    ASSERT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueText(0) == QStringLiteral("1.000 kHz");
    }));
    CGraphWnd& graph = *frame->graphWnd();
    ASSERT_TRUE(test::waitFor([&] { return !graph.repaintRequested() && !graph.refillRequested(); }));

    // A fill still under way when the row is set carries the rows before it:
    // wait for the row's own value.
    panel().setRow(4, MeasurementRow{true, 1, Quantity::period});
    EXPECT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueText(4) == QStringLiteral("4.000 ms");
    })) << panel().valueText(4).toStdString();
}

// The math channel among the rows' channels: offered by its name while it is
// on, measured from its computed values in its unit, and a row left on it
// while it is off says so.
TEST_F(MeasurementPanelTest, OffersTheMathChannelByItsNameAndMeasuresItWhileItIsOn) {
    frame->executeCommand(cmd::kMeasurements);
    auto* choice = panel().findChild<QComboBox*>(QStringLiteral("measurementChannel1"));
    ASSERT_NE(choice, nullptr);
    auto* list = qobject_cast<QListView*>(choice->view());
    ASSERT_NE(list, nullptr);
    constexpr int kMathItem = kMathChannelIndex + 1;
    ASSERT_EQ(choice->count(), kMathItem + 1);
    EXPECT_TRUE(list->isRowHidden(kMathItem));  // off: not offered

    // A row on it while it is off.
    panel().setRow(0, MeasurementRow{true, kMathChannelIndex, Quantity::maximum});
    EXPECT_EQ(panel().row(0).channel, kMathChannelIndex);
    EXPECT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueToolTip(0) == QStringLiteral("A matematikai csatorna ki van kapcsolva");
    })) << panel().valueToolTip(0).toStdString();
    EXPECT_EQ(panel().valueText(0), QStringLiteral("–"));

    // CH1 + CH3: the 1 kHz square of 0 .. 5 V on a level of 1 V, in the user's unit.
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Sum;
    math.sourceA = 0;
    math.sourceB = 2;
    math.setName("Összeg");
    math.setOwnUnit("bar");
    frame->graphModel().setMathChannel(math);
    frame->graphWnd()->requestRefill();
    frame->graphWnd()->requestRepaint();
    panel().setRow(1, MeasurementRow{true, kMathChannelIndex, Quantity::frequency});
    panel().setRow(2, MeasurementRow{true, kMathChannelIndex, Quantity::dutyPositive});
    panel().setRow(3, MeasurementRow{true, kMathChannelIndex, Quantity::minimum});
    EXPECT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueText(0) == QStringLiteral("6.000 bar");
    })) << panel().valueText(0).toStdString() << " " << panel().valueToolTip(0).toStdString();
    EXPECT_EQ(panel().valueText(1), QStringLiteral("1.000 kHz"));
    EXPECT_EQ(panel().valueText(2), QStringLiteral("30.40 %"));
    EXPECT_EQ(panel().valueText(3), QStringLiteral("1.000 bar"));
    for (std::size_t k = 0; k < 8; ++k) {
        auto* row = panel().findChild<QComboBox*>(QStringLiteral("measurementChannel%1").arg(k + 1));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->itemText(kMathItem), QStringLiteral("Összeg"));
        EXPECT_FALSE(qobject_cast<QListView*>(row->view())->isRowHidden(kMathItem));
    }
    EXPECT_EQ(choice->currentText(), QStringLiteral("Összeg"));
    if (const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR"); !dir.isEmpty())
        frame->measurementDock()->grab().save(QDir(dir).filePath(QStringLiteral("measure-math.png")));

    // Off again: no longer offered; the rows on it keep it and say why there is no value.
    math.enabled = false;
    frame->graphModel().setMathChannel(math);
    frame->graphWnd()->requestRefill();
    frame->graphWnd()->requestRepaint();
    EXPECT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueText(1) == QStringLiteral("–");
    }));
    EXPECT_EQ(panel().valueToolTip(1), QStringLiteral("A matematikai csatorna ki van kapcsolva"));
    EXPECT_TRUE(list->isRowHidden(kMathItem));
    EXPECT_EQ(panel().row(1).channel, kMathChannelIndex);
}

// The value labels paint their own background: a label that skipped it
// showed whatever lay under it on a real screen (black boxes).
TEST_F(MeasurementPanelTest, ValueLabelsPaintThePanelsBackground) {
    frame->executeCommand(cmd::kMeasurements);
    ASSERT_TRUE(test::waitFor([&] {
        panel().refresh();
        return panel().valueText(0) == QStringLiteral("1.000 kHz");
    }));
    const QColor background = panel().palette().color(QPalette::Window);
    for (std::size_t k : {std::size_t{0}, std::size_t{7}}) {
        SCOPED_TRACE(k);
        QLabel* value = panel().findChild<QLabel*>(QStringLiteral("measurementValue%1").arg(k + 1));
        ASSERT_NE(value, nullptr);
        QImage image(value->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        value->render(&image);
        // The left edge of a right-aligned value: background, never the fill under it.
        EXPECT_EQ(image.pixelColor(1, image.height() / 2), background);
    }
}

}  // namespace
}  // namespace kvx
