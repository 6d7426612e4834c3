// The rows' three ranges: where answers land in each, the automatic range
// over a ramp and a constant, typed ends beyond the catalogue's, and the
// ends kept through a recording header written and read again.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "acquisition/OBDChannel.h"
#include "obd/ObdCatalogue.h"
#include "obd/ObdRowRanges.h"
#include "obd/ObdRowSet.h"
#include "platform/MemorySettingsStore.h"
#include "recording/RecordingHeader.h"
#include "types/ObdRowRange.h"

namespace kvx {
namespace {

constexpr Rect kInner{100, 10, 900, 110};  // 100 pixels high: y = 110 - 100 x (v - lower) / (upper - lower)

// Engine speed answers: 4 x rpm in two bytes.
ObdSlot rpm(double value) {
    const auto raw = static_cast<unsigned>(value * 4.0);
    return ObdSlot{0x0C, {static_cast<std::uint8_t>(raw >> 8), static_cast<std::uint8_t>(raw & 0xFF), 0, 0}};
}

class ObdRowRangesTest : public ::testing::Test {
protected:
    ObdRowRangesTest() : rows(std::make_unique<std::array<OBDChannel, kObdRows>>()) {
        for (OBDChannel& row : *rows) {
            row.setPositionDecoder(&obdvalue::rowY);
            row.setValueReader(&obdvalue::rowAnswerValue);
            row.setRectangles(Rect{0, 0, 900, 120}, Rect{0, 0, 100, 120}, Rect{100, 0, 900, 120}, kInner);
        }
        engine().setActive(obdcatalogue::assign(engine().definition(), 0x0C, 0));
    }

    OBDChannel& engine() { return (*rows)[0]; }

    // One fill of the row as the fill does it: the request's range, the
    // answers at columns 0, 10, 20, ..., the automatic fit, then shown.
    std::vector<std::int32_t> fill(const std::vector<double>& values) {
        OBDChannel& row = engine();
        row.beginFill(row.requestedRange());
        for (std::size_t k = 0; k < values.size(); ++k) row.addOwnSample(rpm(values[k]), static_cast<int>(10 * k));
        row.fitAutomaticRange();
        row.publish();
        std::vector<std::int32_t> ys;
        const auto points = row.shownPoints();
        // Every answer after the first adds a horizontal step and its level.
        for (std::int32_t i = 0; i < row.shownPointCount(); i += 2) ys.push_back(points[static_cast<std::size_t>(i)].y);
        return ys;
    }

    std::unique_ptr<std::array<OBDChannel, kObdRows>> rows;
};

TEST_F(ObdRowRangesTest, AnswersLandWhereEachModeHasItsEnds) {
    struct Case {
        const char* name;
        ObdRangeMode mode;
        double lower, upper;  // the typed ends
        std::vector<std::int32_t> ys;
    };
    // 832, 850 and 868 rpm: at the bottom of 0..10000; over 830..870 (the
    // automatic ends of this idle wander) and typed 800..900 they use the height.
    const std::vector<Case> cases = {
        {"catalogue", ObdRangeMode::Catalogue, 0, 0, {102, 102, 101}},
        {"automatic", ObdRangeMode::Automatic, 0, 0, {105, 60, 15}},
        {"typed", ObdRangeMode::Custom, 800, 900, {78, 60, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == ObdRangeMode::Catalogue) ObdRowRanges::chooseCatalogue(engine());
        if (c.mode == ObdRangeMode::Automatic) ObdRowRanges::chooseAutomatic(engine());
        if (c.mode == ObdRangeMode::Custom) {
            ASSERT_TRUE(ObdRowRanges::chooseCustom(engine(), c.lower, c.upper));
        }
        EXPECT_EQ(engine().rangeMode(), c.mode);
        EXPECT_EQ(fill({832, 850, 868}), c.ys);
    }
}

TEST_F(ObdRowRangesTest, TheAutomaticRangeFollowsARampAndBandsAConstant) {
    ObdRowRanges::chooseAutomatic(engine());
    struct Step {
        std::vector<double> values;
        double lower, upper;
    };
    const std::vector<Step> steps = {
        {{850, 850, 850}, 800, 900},            // a constant: a band of a tenth of it
        {{1000, 1500, 2000, 2500}, 800, 2600},  // the ramp climbs: the ends follow
        {{2500, 3000, 3500, 4000}, 2400, 4200},
        {{0, 0}, -0.6, 0.6},                    // a constant zero: a band of at least 1
    };
    for (const Step& s : steps) {
        (void)fill(s.values);
        const ObdRowRange shown = engine().shownRange();
        EXPECT_DOUBLE_EQ(shown.lower, s.lower) << s.values.front();
        EXPECT_DOUBLE_EQ(shown.upper, s.upper) << s.values.front();
        // The first and last answers of a ramp sit inside the row, not on its frame.
        const std::vector<std::int32_t> ys = fill(s.values);
        for (const std::int32_t y : ys) {
            EXPECT_GT(y, kInner.top) << s.values.front();
            EXPECT_LT(y, kInner.bottom) << s.values.front();
        }
    }
}

TEST_F(ObdRowRangesTest, TypedEndsMayLieOutsideTheCatalogueRangeButMustBeOrdered) {
    ASSERT_TRUE(ObdRowRanges::chooseCustom(engine(), -5000, 20000));
    EXPECT_EQ(fill({0, 10000}), (std::vector<std::int32_t>{90, 50}));
    EXPECT_FALSE(ObdRowRanges::chooseCustom(engine(), 900, 900));
    EXPECT_FALSE(ObdRowRanges::chooseCustom(engine(), 900, 800));
    EXPECT_FALSE(ObdRowRanges::chooseCustom(engine(), 0, std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(engine().definition().lowerEnd, -5000);  // refused ends change nothing
    EXPECT_DOUBLE_EQ(engine().definition().upperEnd, 20000);
}

TEST_F(ObdRowRangesTest, SavedEndsOpenAgainWithTheirModes) {
    // Row 0 typed, row 1 automatic, row 2 catalogue.
    ASSERT_TRUE(ObdRowRanges::chooseCustom(engine(), 700, 1000));
    OBDChannel& speed = (*rows)[1];
    OBDChannel& coolant = (*rows)[2];
    speed.setActive(obdcatalogue::assign(speed.definition(), 0x0C, 0));
    coolant.setActive(obdcatalogue::assign(coolant.definition(), 0x05, 0));
    ObdRowRanges::chooseAutomatic(speed);
    speed.beginFill(speed.requestedRange());
    speed.addOwnSample(rpm(850), 0);
    speed.addOwnSample(rpm(870), 5);
    speed.fitAutomaticRange();
    speed.publish();

    MemorySettingsStore settings;
    ObdRowRanges::writeAutomaticRows(settings, ObdRowRanges::automaticRowsOf(*rows));
    std::array<std::uint8_t, kRecordingHeaderBytes> image{};
    encodeRecordingHeader(RecordingHeader::of(1, ChannelViews{}, obdPanelsOf(*rows)), image);

    RecordingHeader read;
    decodeRecordingHeader(image, read);
    auto opened = std::make_unique<std::array<OBDChannel, kObdRows>>();
    (void)applyObdPanels(read.obdPanels, *opened);
    ObdRowRanges::classifyOpened(*opened, ObdRowRanges::readAutomaticRows(settings));

    EXPECT_EQ((*opened)[0].rangeMode(), ObdRangeMode::Custom);
    EXPECT_DOUBLE_EQ((*opened)[0].definition().lowerEnd, 700);
    EXPECT_DOUBLE_EQ((*opened)[0].definition().upperEnd, 1000);
    EXPECT_EQ((*opened)[1].rangeMode(), ObdRangeMode::Automatic);
    EXPECT_DOUBLE_EQ((*opened)[1].definition().lowerEnd, 845);  // the ends it was shown with
    EXPECT_DOUBLE_EQ((*opened)[1].definition().upperEnd, 875);
    EXPECT_EQ((*opened)[2].rangeMode(), ObdRangeMode::Catalogue);
    EXPECT_DOUBLE_EQ((*opened)[2].definition().lowerEnd, -40);
    // Without the remembered choice the shown ends open as typed ones.
    auto plain = std::make_unique<std::array<OBDChannel, kObdRows>>();
    (void)applyObdPanels(read.obdPanels, *plain);
    ObdRowRanges::classifyOpened(*plain, 0);
    EXPECT_EQ((*plain)[1].rangeMode(), ObdRangeMode::Custom);
    // Default View: the catalogue's ends everywhere.
    ObdRowRanges::resetAll(*opened);
    for (const OBDChannel& row : *opened) EXPECT_EQ(row.rangeMode(), ObdRangeMode::Catalogue);
    EXPECT_DOUBLE_EQ((*opened)[0].definition().upperEnd, 10000);
}

TEST(ObdRowRangesSettings, AnythingButAByteNumberIsNoAutomaticRow) {
    MemorySettingsStore settings;
    EXPECT_EQ(ObdRowRanges::readAutomaticRows(settings), 0);
    for (const char* text : {"", "x", "256", "-1", "3 "}) {
        auto key = settings.open();
        ASSERT_TRUE(key->writeString(ObdRowRanges::kAutomaticRowsSetting, text));
        key.reset();
        EXPECT_EQ(ObdRowRanges::readAutomaticRows(settings), 0) << text;
    }
    ObdRowRanges::writeAutomaticRows(settings, 0x81);
    EXPECT_EQ(ObdRowRanges::readAutomaticRows(settings), 0x81);
}

}  // namespace
}  // namespace kvx
