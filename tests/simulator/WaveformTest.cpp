#include <gtest/gtest.h>

#include <cmath>

#include "simulator/Waveform.h"

namespace kvx::sim {
namespace {

TEST(Waveform, ShapesOverOnePeriod) {
    // Period 1 s, amplitude 2, offset 1; value at a time given as a fraction of the period.
    struct Case {
        Waveform w;
        double duty, phase, at, volts;
    };
    const Case cases[] = {
        {Waveform::Dc, 0.5, 0, 0.3, 1.0},
        {Waveform::Sine, 0.5, 0, 0.25, 3.0},      {Waveform::Sine, 0.5, 0, 0.75, -1.0},
        {Waveform::Sine, 0.5, 90, 0.5, 3.0},      // shifted a quarter period later
        {Waveform::Square, 0.5, 0, 0.1, 3.0},     {Waveform::Square, 0.5, 0, 0.6, -1.0},
        {Waveform::Square, 0.2, 0, 0.3, -1.0},
        {Waveform::Triangle, 0.5, 0, 0.0, -1.0},  {Waveform::Triangle, 0.5, 0, 0.25, 1.0},
        {Waveform::Triangle, 0.5, 0, 0.5, 3.0},   {Waveform::Triangle, 0.5, 0, 0.75, 1.0},
        {Waveform::Sawtooth, 0.5, 0, 0.0, -1.0},  {Waveform::Sawtooth, 0.5, 0, 0.5, 1.0},
        {Waveform::Sawtooth, 0.5, 0, 0.999, 2.996},
        {Waveform::Pulse, 0.1, 0, 0.05, 3.0},     {Waveform::Pulse, 0.1, 0, 0.5, 1.0},
        {Waveform::Spike, 0.1, 0, 0.0, 3.0},      {Waveform::Spike, 0.1, 0, 0.1, 1.0 + 2.0 / M_E},
        {Waveform::Sine, 0.5, 0, 7.25, 3.0},      // later periods repeat
    };
    for (const Case& c : cases) {
        ChannelSignal s({signalTerm(c.w, 2.0, 1.0, 1.0, c.duty, c.phase)});
        EXPECT_NEAR(s.volts(c.at), c.volts, 1e-9) << waveformName(c.w) << " at " << c.at;
    }
}

TEST(Waveform, TermsAddUp) {
    ChannelSignal s({signalTerm(Waveform::Dc, 0, 12.0, 0), signalTerm(Waveform::Sine, 0.5, 0, 100.0)});
    EXPECT_NEAR(s.volts(0.0025), 12.5, 1e-9);
    EXPECT_NEAR(ChannelSignal().volts(1.0), 0.0, 0.0);
}

TEST(Waveform, ToothedWheelIsSilentOverTheMissingTeeth) {
    SignalTerm t = signalTerm(Waveform::Teeth, 5.0, 0.0, 1.0);
    t.teeth = 10;
    t.missing = 2;
    ChannelSignal s({t});
    EXPECT_NEAR(s.volts(0.025), 5.0, 1e-9);  // a quarter into tooth 0
    EXPECT_NEAR(s.volts(0.725), 5.0, 1e-9);  // tooth 7, the last one
    EXPECT_NEAR(s.volts(0.825), 0.0, 1e-12); // tooth 8 is missing
    EXPECT_NEAR(s.volts(0.925), 0.0, 1e-12);
}

TEST(Waveform, NoiseIsBoundedAndRepeatable) {
    ChannelSignal a({signalTerm(Waveform::Noise, 0.1, 2.0, 0)}, 42);
    ChannelSignal b({signalTerm(Waveform::Noise, 0.1, 2.0, 0)}, 42);
    double lo = 10, hi = -10;
    for (int i = 0; i < 10000; ++i) {
        const double v = a.volts(0);
        EXPECT_EQ(v, b.volts(0));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 1.9);
    EXPECT_LE(hi, 2.1);
    EXPECT_LT(lo, 1.92);
    EXPECT_GT(hi, 2.08);
}

TEST(Waveform, NamesRoundTrip) {
    for (Waveform w : {Waveform::Dc, Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Sawtooth,
                       Waveform::Pulse, Waveform::Spike, Waveform::Teeth, Waveform::Noise, Waveform::Sequence})
        EXPECT_EQ(waveformFromName(waveformName(w)), w);
    EXPECT_FALSE(waveformFromName("Sine").has_value());
    EXPECT_TRUE(ChannelSignal({signalTerm(Waveform::Sequence, 0, 0, 0)}).isSequence());
    EXPECT_EQ(sequenceReading(509), 0);
    EXPECT_EQ(sequenceReading(1000), 491);
}

}  // namespace
}  // namespace kvx::sim
