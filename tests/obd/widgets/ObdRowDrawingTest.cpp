// The OBD value rows drawn into an image the size of the window: the label
// font search, the background part and the values of active rows only.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <array>
#include <memory>

#include "graph/CGraphLayout.h"
#include "types/ChannelView.h"
#include "graph/GraphViewState.h"
#include "graph/ViewCommands.h"
#include "obd/ObdRowRanges.h"
#include "obd/ObdRowSet.h"
#include "simulator/Scenario.h"
#include "simulator/VehicleModel.h"
#include "obd/widgets/ObdLabelFont.h"
#include "obd/widgets/ObdRowDrawing.h"
#include "graph/widgets/PaintHelpers.h"
#include "ui/widgets/ProgramFonts.h"

namespace kvx {
namespace {

// Starts all black, so a pixel of another colour was put there by the drawing under test.
QImage windowImage() {
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Counts exact matches only: antialiased edge pixels with a blended colour are left out. The
// rectangle's right and bottom are exclusive, and it is clipped to the image so that pixel() is
// not asked for a position outside it. The mask drops the top byte, which holds alpha in one
// colour and may differ in the other.
int pixelsOf(const QImage& image, const Rect& r, QRgb colour) {
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu)) ++n;
    return n;
}

TEST(ObdLabelFont, TakesTheFirstSizeWhoseTextIsAtMostHalfTheLabelHigh) {
    const QImage device = windowImage();
    // A label 20 pixels high allows text of at most 10.
    const ObdLabelFont::Choice choice = ObdLabelFont::find(20, &device);
    ASSERT_TRUE(choice.fits);
    EXPECT_LE(ObdLabelFont::textHeight(choice.font, &device), 10);
    // Fatal, because the next check asks for a size one tenth of a point larger, which must still
    // lie within the search's range.
    ASSERT_LT(choice.tenthsOfPoint, ObdLabelFont::kLargestSize);
    // The size one step larger was too high: the search went down from 12 points.
    EXPECT_GT(ObdLabelFont::textHeight(ObdLabelFont::fontOfSize(choice.tenthsOfPoint + 1), &device), 10);
    // Sizes above 100 tenths, that is 10 points, use Arial Black and the smaller ones Arial.
    EXPECT_EQ(choice.font.family(), choice.tenthsOfPoint > 100 ? kFontArialBlack : kFontArial);
}

TEST(ObdLabelFont, ATallRowTakesTwelvePointsOfArialBlackAtOnce) {
    const QImage device = windowImage();
    // Half of 200 is 100 pixels, far more than 12-point text needs, so the largest size is taken.
    const ObdLabelFont::Choice choice = ObdLabelFont::find(200, &device);
    EXPECT_TRUE(choice.fits);
    EXPECT_EQ(choice.tenthsOfPoint, 120);
    EXPECT_EQ(choice.font.family(), kFontArialBlack);
    EXPECT_EQ(choice.font.weight(), QFont::Black);
}

TEST(ObdLabelFont, ALabelWithoutHeightStopsAtFourPoints) {
    const QImage device = windowImage();
    // Half of these heights is zero, negative or less than a pixel, and no text is that low. The
    // search must still end and hand back a usable font, with fits telling the caller that it is
    // too high.
    for (const int height : {0, -30, 1}) {
        const ObdLabelFont::Choice choice = ObdLabelFont::find(height, &device);
        EXPECT_FALSE(choice.fits) << height;
        EXPECT_EQ(choice.tenthsOfPoint, ObdLabelFont::kSmallestSize) << height;
        EXPECT_EQ(choice.font.family(), kFontArial) << height;
    }
}

class ObdRowDrawingTest : public ::testing::Test {
protected:
    // The row set and the drawing both work on the array that rows owns, so rows has to be
    // declared, and thereby constructed, before them.
    ObdRowDrawingTest() : rows(std::make_unique<std::array<OBDChannel, 8>>()), set(*rows), drawing(*rows) {
        for (OBDChannel& row : *rows) row.setPositionDecoder(&obdvalue::rowY);
        view::defaultView(state, layout, &set, nullptr);  // places and colours
    }

    // Lays out three rows and gives each 20 answers, at u = 0, 30 up to 570. By the standard's
    // formulas the speed of row 0 climbs to 57 * 256 / 4 = 3648 rpm, row 1 jumps from 20 to 200
    // km/h at u = 300, and row 2 stays at 130 - 40 = 90 °C.
    void applyThree() {
        const std::array<ObdPidItem, 8> block{{{0x0C, 0}, {0x0D, 0}, {0x05, 0}}};
        view::changeObdRowCount(state, layout, set.applyDataBlock(block), &set, nullptr);
        // A rising engine speed, a step of vehicle speed, a steady coolant temperature.
        for (int u = 0; u < 600; u += 30) {
            (*rows)[0].addSample(ObdSlot{0x0C, {static_cast<std::uint8_t>(u / 10), 0, 0, 0}}, u);
            (*rows)[1].addSample(ObdSlot{0x0D, {static_cast<std::uint8_t>(u < 300 ? 20 : 200), 0, 0, 0}}, u);
            (*rows)[2].addSample(ObdSlot{0x05, {130, 0, 0, 0}}, u);
        }
        for (OBDChannel& row : *rows) row.publish();
        // Column 400 lies between the first and last answers, so there is a value under the cursor
        // to write into the label.
        view::setCursorAX(state, 400, &set);
    }

    // Two passes, so that the background of one row cannot paint over values already drawn for
    // another.
    void drawAll(QImage& image) {
        QPainter painter(&image);
        for (int k = 0; k < layout.obdRowCount(); ++k) drawing.drawRowBackground(painter, k);
        for (int k = 0; k < layout.obdRowCount(); ++k) drawing.drawRowValues(painter, k);
    }

    std::unique_ptr<std::array<OBDChannel, 8>> rows;
    ObdRowSet set;
    ObdRowDrawing drawing;
    GraphViewState state;
    CGraphLayout layout;
};

TEST_F(ObdRowDrawingTest, ActiveRowsDrawNameValueUnitAndStepsInTheirColour) {
    applyThree();
    QImage image = windowImage();
    drawAll(image);
    for (int k = 0; k < 3; ++k) {
        const ObdRowRects& r = layout.obdRow(k);
        const QRgb colour = paint::toQColor(kDefaultChannelColours[static_cast<std::size_t>(k)]).rgb();
        EXPECT_GT(pixelsOf(image, r.inner, colour), 100) << k;  // the step graph
        EXPECT_GT(pixelsOf(image, r.label, colour), 30) << k;   // name, value and unit
        EXPECT_TRUE(drawing.rowActive(k));
        // The frames of the background part.
        EXPECT_EQ(image.pixel(r.label.left + 1, (r.label.top + r.label.bottom) / 2) & 0xFFFFFFu, 0x505050u) << k;
        EXPECT_EQ(image.pixel(r.inner.left, r.inner.bottom) & 0xFFFFFFu, 0x3C3C3Cu) << k;
    }
    // Nothing of the step graph leaves the inner area (one pixel taller).
    const ObdRowRects& first = layout.obdRow(0);
    const QRgb red = paint::toQColor(kDefaultChannelColours[0]).rgb();
    // The strip between the inner area's right edge and the graph's right edge, over the graph's
    // full height.
    Rect right{first.inner.right, first.graph.top, first.graph.right, first.graph.bottom};
    EXPECT_EQ(pixelsOf(image, right, red), 0);
    // The drawing must have settled on the size that a fresh search for the same label height and
    // device finds.
    EXPECT_EQ(drawing.fontSizeOf(0), ObdLabelFont::find(first.label.height(), &image).tenthsOfPoint);
}

TEST_F(ObdRowDrawingTest, InactiveRowsAndTheDefaultViewDrawOnlyTheBackground) {
    applyThree();
    // The rows keep their samples and their places in the layout but become inactive. The frame
    // pixel checked below shows that the background pass still ran, so the zero count does not
    // come from an empty image.
    view::defaultView(state, layout, &set, nullptr);
    QImage image = windowImage();
    drawAll(image);
    for (int k = 0; k < 3; ++k) {
        const ObdRowRects& r = layout.obdRow(k);
        const QRgb colour = paint::toQColor(kDefaultChannelColours[static_cast<std::size_t>(k)]).rgb();
        EXPECT_EQ(pixelsOf(image, r.row, colour), 0) << k;
        EXPECT_FALSE(drawing.rowActive(k));
        EXPECT_EQ(image.pixel(r.label.left + 1, (r.label.top + r.label.bottom) / 2) & 0xFFFFFFu, 0x505050u) << k;
    }
}

TEST_F(ObdRowDrawingTest, EveryPointOfAFullRowIsDrawnWithinItsArea) {
    applyThree();
    OBDChannel& row = (*rows)[0];
    // The samples of applyThree reach u = 570 and the new series starts at 0 again, so the old
    // ones are removed first.
    row.clearHistory();
    // Far more answers than columns, as on a slow time base: the arrays' ends hold.
    for (int k = 0; k < 40000; ++k) row.addSample(ObdSlot{0x0C, {static_cast<std::uint8_t>(k), 0, 0, 0}}, k / 10);
    row.publish();
    EXPECT_LE(row.shownPointCount(), static_cast<std::int32_t>(OBDChannel::kMaxPoints));
    QImage image = windowImage();
    drawAll(image);
    const QRgb red = paint::toQColor(kDefaultChannelColours[0]).rgb();
    EXPECT_GT(pixelsOf(image, layout.obdRow(0).inner, red), 1000);
}

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// The bench car idling: engine speed and the first lambda sensor's voltage in
// automatic rows use their height, with the ends written at the label's right.
TEST_F(ObdRowDrawingTest, TheIdlingBenchCarsRowsUseTheirHeightInAutomaticRanges) {
    const std::array<ObdPidItem, 8> block{{{0x0C, 0}, {0x14, 0}}};
    view::changeObdRowCount(state, layout, set.applyDataBlock(block), &set, nullptr);
    sim::VehicleModel car;
    car.setVehicle(sim::Scenario::benchCar().vehicle);
    for (std::size_t k = 0; k < 2; ++k) {
        OBDChannel& row = (*rows)[k];
        row.setValueReader(&obdvalue::rowAnswerValue);
        ObdRowRanges::chooseAutomatic(row);
        // The automatic range is chosen before the fill begins, and fitted only after the samples
        // are in, since it depends on them. publish() comes last, so the points read below belong
        // to the fitted range.
        row.beginFill(row.requestedRange());
        // One answer every 50 ms over 8 s across the plot.
        for (int u = 0; u < 800; u += 5) {
            ObdSlot answer{row.pid(), {}};
            // u counts hundredths of a second: a step of 5 is 0.05 s, and the last answer, at u =
            // 795, is the car's state at 7.95 s.
            car.mode01(row.pid(), u * 0.01, answer.data.data());
            row.addOwnSample(answer, u);
        }
        row.fitAutomaticRange();
        row.publish();
        const Rect& inner = row.inner();
        // Both start at the opposite edge, so the first point sets them. With no points the
        // difference below is negative and the check fails.
        std::int32_t top = inner.bottom;
        std::int32_t bottom = inner.top;
        for (std::int32_t i = 0; i < row.shownPointCount(); ++i) {
            top = std::min(top, row.shownPoints()[static_cast<std::size_t>(i)].y);
            bottom = std::max(bottom, row.shownPoints()[static_cast<std::size_t>(i)].y);
        }
        // y grows downwards, so bottom - top is the height the curve covers; it must be at least
        // half of the row's inner area.
        EXPECT_GE(bottom - top, inner.height() / 2) << "row " << k << " ends " << row.shownRange().lower << " .. "
                                                    << row.shownRange().upper;
    }
    view::setCursorAX(state, 400, &set);
    QImage image = windowImage();
    drawAll(image);
    const QString dir = qEnvironmentVariable("KVX_SHOTS_DIR");
    if (!dir.isEmpty()) image.save(dir + QStringLiteral("/obd-rows-idling.png"));
}

}  // namespace
}  // namespace kvx
