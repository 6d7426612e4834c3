/*
 * Checks the numbers read off the two cursors and the texts made from them, for ordinary channels
 * and for the math channel. Time lines give a signed difference and a frequency, voltage lines
 * give values on the scale of the selected channel. Cursor positions count from the plot's top
 * left corner while zero lines are client coordinates, so the tests add the plot's top to each
 * zero line they place. The selection decides whose scale is used, and the math channel has to be
 * switched on before it can be selected.
 */
#include "graph/CursorReadouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graph/MathChannelTexts.h"
#include "graph/ViewCommands.h"
#include "types/MathChannel.h"

namespace kvx {
namespace {

// At 10 ms per division 100 pixels are 12.5 ms, so a division is 80 pixels wide; it is 480 / 8 =
// 60 pixels high. With the zero line at 210, cursor A at 300 reads (210 - 300) * 2.0 / 60 = -3 V.
TEST(CursorReadouts, TimeAndVoltagesOnTheSelectedChannelsScale) {
    // Plot 800 x 480 at 10 ms/div; channel zero lines 210 pixels below the plot top.
    const Rect plot{192, 22, 992, 502};
    // With B left of A the time difference turns negative, but the frequency stays positive: 1000
    // / 12.5 = 80 Hz. The x10 flag multiplies both voltages by ten.
    struct Case {
        const char* what;
        int ax, bx, ay, by;
        double vdiv;
        int x10;
        double dt, f, va, vb;
    } cases[] = {
        {"start values", 400, 500, 300, 400, 2.0, 0, 12.5, 80.0, -3.0, -19.0 / 3.0},
        {"B left of A", 500, 400, 300, 400, 2.0, 0, -12.5, 80.0, -3.0, -19.0 / 3.0},
        {"x10 on the selected channel", 400, 500, 300, 400, 2.0, 1, 12.5, 80.0, -30.0, -190.0 / 3.0},
        {"another scale", 400, 480, 0, 210, 0.5, 0, 10.0, 100.0, 210 * 0.5 / 60, 0.0},
    };
    for (const Case& c : cases) {
        GraphViewState state;
        state.cursorAX = c.ax;
        state.cursorBX = c.bx;
        state.cursorAY = c.ay;
        state.cursorBY = c.by;
        state.selectedChannel = 2;
        state.channels[2].voltsPerDiv = c.vdiv;
        state.channels[2].x10 = c.x10;
        state.channels[2].zeroY = plot.top + 210;
        const cursors::Readouts r = cursors::compute(state, plot);
        EXPECT_DOUBLE_EQ(r.dtMs, c.dt) << c.what;
        EXPECT_DOUBLE_EQ(r.fHz, c.f) << c.what;
        EXPECT_NEAR(r.va, c.va, 1e-12) << c.what;
        EXPECT_NEAR(r.vb, c.vb, 1e-12) << c.what;
        EXPECT_NEAR(r.dv, c.va - c.vb, 1e-12) << c.what;
    }
}

TEST(CursorReadouts, SelectingAnotherChannelChangesOnlyTheVoltages) {
    GraphViewState state;
    CGraphLayout layout;
    view::applyClientSize(state, layout, 1024, 768, nullptr);
    view::defaultView(state, layout, nullptr, nullptr);
    const cursors::Readouts first = cursors::compute(state, layout.plot());
    ASSERT_EQ(view::selectChannel(state, 3, 8), 0);
    const cursors::Readouts fourth = cursors::compute(state, layout.plot());
    EXPECT_EQ(first.dtMs, fourth.dtMs);
    EXPECT_NE(first.va, fourth.va);
    // The cursor's own position cancels out in the difference, leaving the distance between the
    // two zero lines at 2 V per 60 pixels.
    EXPECT_DOUBLE_EQ(first.va - fourth.va, 2.0 / 60 * (state.channels[0].zeroY - state.channels[3].zeroY));
}

// The readout lines as the readout column writes them, with the math channel
// selected: its quantities at the voltage lines on its scale, in its unit.
TEST(CursorReadouts, MathChannelSelectedReadsItsQuantitiesInItsUnit) {
    const Rect plot{192, 22, 842, 502};  // 60 pixels a division
    std::array<ChannelView, logger::kMaxChannels> channels{};
    // Channel 1 keeps its volts and channel 2 measures amperes, so the product is in watts and the
    // quotient in ohms unless the user has given a unit.
    channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    // For the product, A lies 240 - 60 = 180 pixels above the zero line, 3 divisions of 50 W,
    // which is 150 W. For the quotient, 480 pixels are 8 divisions of 0.5, which is 4 ohms.
    struct Case {
        const char* what;
        MathOperation operation;
        const char* ownUnit;
        double unitsPerDiv;
        int zeroBelowTop, ay, by;
        const char* va;
        const char* vb;
        const char* dv;
    } cases[] = {
        {"volts times amperes", MathOperation::Product, "", 50.0, 240, 60, 300, "Va =  150.00W", "Vb =  -50.00W",
         "dV =  200.00W"},
        {"volts over amperes", MathOperation::Quotient, "", 0.5, 480, 0, 420, "Va =    4.00\u03A9",
         "Vb =    0.50\u03A9", "dV =    3.50\u03A9"},
        {"the user's own unit", MathOperation::Product, "kW", 0.2, 120, 120, 0, "Va =    0.00kW",
         "Vb =    0.40kW", "dV =   -0.40kW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphViewState state;
        state.channels = channels;
        state.cursorAY = c.ay;
        state.cursorBY = c.by;
        MathChannel math;
        math.enabled = true;
        math.operation = c.operation;
        math.setOwnUnit(c.ownUnit);
        math.unitsPerDiv = c.unitsPerDiv;
        math.zeroY = plot.top + c.zeroBelowTop;
        // Selecting comes after enabling, because a math channel that is off is refused.
        ASSERT_EQ(view::selectMathChannel(state, math), 0);
        ASSERT_EQ(state.selectedChannel, kMathChannelIndex);
        const cursors::Readouts r = cursors::compute(state, plot, &math);
        // The unit is a string view that may point into this buffer, so the buffer has to live as
        // long as the unit is used.
        std::array<char, kProbeUnitBytes + 1> unitBuffer{};
        const std::string_view unit = mathChannelUnit(math, state.channels, unitBuffer);
        char buffer[48];
        EXPECT_EQ(std::string(mathtext::readout(buffer, sizeof buffer, "Va", r.va, unit)), c.va);
        EXPECT_EQ(std::string(mathtext::readout(buffer, sizeof buffer, "Vb", r.vb, unit)), c.vb);
        EXPECT_EQ(std::string(mathtext::readout(buffer, sizeof buffer, "dV", r.dv, unit)), c.dv);
    }
}

TEST(CursorReadouts, MathChannelSwitchedOffReadsChannelOne) {
    const Rect plot{192, 22, 842, 502};
    GraphViewState state;
    // Channels 1 and 8 share a scale but not a zero line, so reading the wrong one of them changes
    // the voltage.
    for (std::size_t k : {0u, 7u}) state.channels[k].voltsPerDiv = 2.0;
    state.channels[0].zeroY = plot.top + 240;
    state.channels[7].zeroY = plot.top + 60;
    MathChannel math;
    EXPECT_EQ(view::selectMathChannel(state, math), 1);  // off: not selectable
    math.enabled = true;
    ASSERT_EQ(view::selectMathChannel(state, math), 0);
    math.enabled = false;
    // Still selected in the view (the model gives the selection back): read as channel 1.
    const cursors::Readouts r = cursors::compute(state, plot, &math);
    EXPECT_DOUBLE_EQ(r.va, 2.0 / 60 * (240 - state.cursorAY));
    // This call moves the selection itself to channel 1; the readout before it only fell back to
    // that channel.
    view::followMathChannel(state, math);
    EXPECT_EQ(state.selectedChannel, 0);
}

TEST(CursorReadouts, MathScaleTextsCarryItsUnit) {
    std::array<ChannelView, logger::kMaxChannels> channels{};
    channels[1].probe = probePreset(ProbeKind::Clamp10mVPerA);
    MathChannel math;
    math.operation = MathOperation::Product;
    std::array<char, kProbeUnitBytes + 1> unitBuffer{};
    const std::string_view unit = mathChannelUnit(math, channels, unitBuffer);
    char buffer[48];
    // The texts carry no needless zeros: 2.0 becomes "2" and 1.25 keeps both decimals.
    const struct {
        double unitsPerDiv;
        const char* label;
        const char* tip;
    } cases[] = {{2.0, "2", "2 W/div"}, {0.05, "0.05", "0.05 W/div"}, {500.0, "500", "500 W/div"}, {1.25, "1.25", "1.25 W/div"}};
    for (const auto& c : cases) {
        math.unitsPerDiv = c.unitsPerDiv;
        EXPECT_EQ(std::string(mathtext::scaleLabel(buffer, sizeof buffer, math)), c.label);
        EXPECT_EQ(std::string(mathtext::scaleTip(buffer, sizeof buffer, math, unit)), c.tip);
    }
    const Rect plot{192, 22, 842, 502};
    math.unitsPerDiv = 2.0;
    // The plot's middle is (22 + 502) / 2 = 262. The label gives the zero line's height above it,
    // so 30 of 60 pixels below, at 2 W per division, is -1 W.
    math.zeroY = 262 + 30;  // half a division below the middle
    EXPECT_EQ(std::string(mathtext::zeroLineLabel(buffer, sizeof buffer, math, unit, plot)), "  -1.00 W");
}

TEST(CursorReadouts, CoincidingTimeLinesShowAnInfiniteFrequency) {
    GraphViewState state;
    // With no time between the lines the frequency is a division by zero. It must come out as
    // infinity and be shown with its sign, not as a number.
    state.cursorBX = state.cursorAX;
    const cursors::Readouts r = cursors::compute(state, Rect{192, 22, 842, 502});
    EXPECT_EQ(r.dtMs, 0.0);
    EXPECT_TRUE(std::isinf(r.fHz));
    char buffer[32];
    EXPECT_EQ(std::string(cursors::formatFrequency(buffer, sizeof buffer, r.fHz)), "f = \u221E Hz");
    EXPECT_EQ(std::string(cursors::formatFrequency(buffer, sizeof buffer, 80.0)), "f = 80.0000 Hz");
}

}  // namespace
}  // namespace kvx
