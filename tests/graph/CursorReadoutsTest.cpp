#include "graph/CursorReadouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graph/ViewCommands.h"

namespace kvx {
namespace {

TEST(CursorReadouts, TimeAndVoltagesOnTheSelectedChannelsScale) {
    // Plot 800 x 480 at 10 ms/div; channel zero lines 210 pixels below the plot top.
    const Rect plot{192, 22, 992, 502};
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
    EXPECT_DOUBLE_EQ(first.va - fourth.va, 2.0 / 60 * (state.channels[0].zeroY - state.channels[3].zeroY));
}

TEST(CursorReadouts, CoincidingTimeLinesShowAnInfiniteFrequency) {
    GraphViewState state;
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
