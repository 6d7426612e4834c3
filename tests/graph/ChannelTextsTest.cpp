#include "graph/ChannelTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/CursorReadouts.h"
#include "graph/GraphViewState.h"

namespace kvx {
namespace {

// Every text that shows a channel's numbers, for each probe: the cursors 60 and
// 120 pixels above the zero line on a 480-pixel plot (1 and 2 divisions), the
// zero line 1 division above the middle, the trigger level at 2 input volts.
TEST(ChannelTexts, EveryReadoutShowsTheProbesQuantity) {
    const Rect plot{192, 22, 992, 502};
    const struct {
        Probe probe;
        double voltsPerDiv;
        const char* scale;
        const char* tip;
        const char* zeroLine;
        const char* level;
        const char* va;
        const char* vb;
        const char* dv;
    } cases[] = {
        // Today's texts, byte for byte.
        {probePreset(ProbeKind::None), 2.0, "2.0", "2.0 V/div", "   2.00 V", "   2.00 V", "Va =    2.00V",
         "Vb =    4.00V", "dV =   -2.00V"},
        {probePreset(ProbeKind::X10), 0.5, " 5", "5 V/div", "   5.00 V", "  20.00 V", "Va =    5.00V",
         "Vb =   10.00V", "dV =   -5.00V"},
        // A 10 mV/A clamp: 0.2 V per division is 20 A.
        {probePreset(ProbeKind::Clamp10mVPerA), 0.2, "20", "20 A/div", "  20.00 A", " 200.00 A", "Va =   20.00A",
         "Vb =   40.00A", "dV =  -20.00A"},
        {probePreset(ProbeKind::Clamp100mVPerA), 5.0, "50", "50 A/div", "  50.00 A", "  20.00 A", "Va =   50.00A",
         "Vb =  100.00A", "dV =  -50.00A"},
        // 0.5 V is 0 bar: the readouts are pressures, the spans 2.5 bar per volt.
        {probePreset(ProbeKind::Pressure10Bar), 0.5, "1.25", "1.25 bar/div", "   1.25 bar", "   3.75 bar",
         "Va =    0.00bar", "Vb =    1.25bar", "dV =   -1.25bar"},
        {customProbe(100.0, -50.0, "°C"), 0.2, "20", "20 °C/div", "  20.00 °C", " 150.00 °C", "Va =  -30.00°C",
         "Vb =  -10.00°C", "dV =  -20.00°C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(probeKindName(c.probe.kind)) + " " + std::string(c.probe.unitText()));
        GraphViewState state;
        state.selectedChannel = 1;
        ChannelView& channel = state.channels[1];
        setProbe(channel, c.probe);
        channel.voltsPerDiv = c.voltsPerDiv;
        channel.offset = c.voltsPerDiv;
        channel.zeroY = plot.top + 300;
        state.cursorAY = 300 - 60;
        state.cursorBY = 300 - 120;
        char buffer[64];
        EXPECT_EQ(channeltext::scaleLabel(buffer, sizeof buffer, channel), c.scale);
        EXPECT_EQ(channeltext::scaleTip(buffer, sizeof buffer, channel), c.tip);
        EXPECT_EQ(channeltext::zeroLineLabel(buffer, sizeof buffer, channel), c.zeroLine);
        EXPECT_EQ(channeltext::levelLabel(buffer, sizeof buffer, channel, 2.0), c.level);
        const cursors::Readouts r = cursors::compute(state, plot);
        EXPECT_EQ(channeltext::readout(buffer, sizeof buffer, "Va", r.va, channel), c.va);
        EXPECT_EQ(channeltext::readout(buffer, sizeof buffer, "Vb", r.vb, channel), c.vb);
        EXPECT_EQ(channeltext::readout(buffer, sizeof buffer, "dV", r.dv, channel), c.dv);
    }
}

}  // namespace
}  // namespace kvx
