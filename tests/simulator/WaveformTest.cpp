/*
 * Checks the volts a ChannelSignal computes from its list of terms, and the batch code that
 * computes many samples in one call. The single-sample volts() is held against hand-worked values
 * and the library's sin and exp, and then serves as the reference for voltsAt(). Noise makes a
 * signal depend on its earlier calls, so comparisons use two signals with the same seed, asked for
 * the same samples in the same order. The conversion from volts to readings and the waveform names
 * are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "simulator/Waveform.h"
#include "simulator/WaveformBatch.h"

namespace kvx::sim {
namespace {

TEST(Waveform, ShapesOverOnePeriod) {
    // Period 1 s, amplitude 2, offset 1; value at a time given as a fraction of the period.
    struct Case {
        Waveform w;
        double duty, phase, at, volts;
    };
    // Most shapes swing from offset - amplitude to offset + amplitude, here -1 to 3: the sawtooth
    // at 0.999 gives -1 + 4 * 0.999 = 2.996. Pulse and Spike instead rest at the offset, 1, and
    // rise to 3. The spike's duty is its time constant as a part of the period, so at 0.1 it has
    // fallen to 1/e of its height.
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
        // The frequency is 1 Hz, so seconds and fractions of a period are the same number.
        ChannelSignal s({signalTerm(c.w, 2.0, 1.0, 1.0, c.duty, c.phase)});
        EXPECT_NEAR(s.volts(c.at), c.volts, 1e-9) << waveformName(c.w) << " at " << c.at;
    }
}

TEST(Waveform, TermsAddUp) {
    ChannelSignal s({signalTerm(Waveform::Dc, 0, 12.0, 0), signalTerm(Waveform::Sine, 0.5, 0, 100.0)});
    // At 100 Hz a period lasts 10 ms, so 2.5 ms is the sine's peak: 12 + 0.5.
    EXPECT_NEAR(s.volts(0.0025), 12.5, 1e-9);
    // A signal without terms must give exactly zero, as the tolerance is zero too.
    EXPECT_NEAR(ChannelSignal().volts(1.0), 0.0, 0.0);
}

TEST(Waveform, ToothedWheelIsSilentOverTheMissingTeeth) {
    SignalTerm t = signalTerm(Waveform::Teeth, 5.0, 0.0, 1.0);
    t.teeth = 10;
    t.missing = 2;
    ChannelSignal s({t});
    // Ten teeth in a 1 s turn take 0.1 s each, and each tooth is one full sine, so a quarter of a
    // tooth is its peak. All four times below sit at such a quarter, where a tooth that was
    // present would show the full 5 V.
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
        // Every call draws a new noise value even though the time stays 0, so each signal is asked
        // exactly once per round; a second call on either one would put the two out of step.
        EXPECT_EQ(v, b.volts(0));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 1.9);
    EXPECT_LE(hi, 2.1);
    // A constant 2.0 would pass the two limits above; these two demand that the noise nearly fills
    // its range.
    EXPECT_LT(lo, 1.92);
    EXPECT_GT(hi, 2.08);
}

// The shapes that come from tables against sin and exp themselves, at the
// logger's sample times over many periods: the volts agree far below one
// converter step (6.25 mV at 0.2 V/div), so the readings differ by at most one.
TEST(Waveform, TableShapesAgreeWithTheLibraryFunctions) {
    // Gives the place within the period, from 0 up to but not including 1. For a tiny negative
    // cycle count the subtraction can round to exactly 1.0, which counts as the start of the next
    // period.
    const auto position = [](double seconds, const SignalTerm& term) {
        const double cycles = seconds * term.frequency - term.phase / 360.0;
        const double u = cycles - std::floor(cycles);
        return u < 1.0 ? u : 0.0;
    };
    // Knows only the three shapes listed in the terms below; any other waveform would leave the
    // shape at 0 and compare against the bare offset.
    const auto reference = [&](const SignalTerm& term, double seconds) {
        const double u = position(seconds, term);
        double shape = 0.0;
        if (term.waveform == Waveform::Sine) shape = std::sin(2.0 * M_PI * u);
        if (term.waveform == Waveform::Spike) shape = std::exp(-u / (term.duty > 0.0 ? term.duty : 1e-6));
        if (term.waveform == Waveform::Teeth) {
            // The whole part of toothPos is the tooth number and the rest is the place within that
            // tooth. The missing teeth are the last ones of the turn.
            const double toothPos = u * term.teeth;
            const int tooth = static_cast<int>(toothPos);
            if (tooth < term.teeth - term.missing) shape = std::sin(2.0 * M_PI * (toothPos - tooth));
        }
        return term.offset + term.amplitude * shape;
    };
    SignalTerm teeth = signalTerm(Waveform::Teeth, 2.4, 0.0, 14.1667);
    const SignalTerm terms[] = {
        signalTerm(Waveform::Sine, 0.30, 0.42, 1.2),
        signalTerm(Waveform::Sine, 0.25, 0.0, 1200.0, 0.5, 33.0),
        signalTerm(Waveform::Sine, 40.0, -3.0, 12345.678),
        signalTerm(Waveform::Spike, 300.0, 0.0, 28.33, 0.004, 120.0),  // a spark: sharp, from the table
        signalTerm(Waveform::Spike, 46.0, 0.0, 14.17, 0.002, 40.0),    // an injector, from the table
        signalTerm(Waveform::Spike, 46.0, 0.0, 14.17, 0.001, 40.0),    // sharper: exp itself
        signalTerm(Waveform::Spike, 2.0, 1.0, 3.0, 0.5),
        signalTerm(Waveform::Spike, 2.0, 1.0, 3.0, 0.0),  // no time constant
        teeth,
    };
    constexpr double kStep = 0.00625;
    for (const SignalTerm& term : terms) {
        SCOPED_TRACE(testing::Message() << waveformName(term.waveform) << " f " << term.frequency << " duty "
                                        << term.duty);
        ChannelSignal signal({term});
        double worst = 0.0;
        // Every seventh sample of a 2 µs raster, so 14 µs apart, over the four seconds from 3 s to
        // 7 s.
        for (std::uint64_t k = 0; k < 2'000'000; k += 7) {
            const double t = static_cast<double>(k) * 2e-6 + 3.0;
            const double got = signal.volts(t);
            const double want = reference(term, t);
            worst = std::max(worst, std::abs(got - want));
            // One step of difference is allowed because two almost equal values can lie on either
            // side of a rounding boundary. ASSERT stops at the first bad sample instead of
            // reporting hundreds of thousands.
            ASSERT_LE(std::abs(std::nearbyint(got / kStep) - std::nearbyint(want / kStep)), 1.0) << t;
        }
        // The limit grows with the amplitude, 3e-7 V for the 300 V spark, but does not shrink
        // below 1e-9 V for small signals.
        EXPECT_LT(worst, 1e-9 * std::max(1.0, std::abs(term.amplitude)));
    }
}

// Shapes without sin or exp are computed as they always were, to the bit.
TEST(Waveform, DcAndSequenceStayExact) {
    ChannelSignal dc({signalTerm(Waveform::Dc, 0.0, 13.8)});
    ChannelSignal sum({signalTerm(Waveform::Dc, 0.0, 12.0), signalTerm(Waveform::Dc, 0.0, 0.42)});
    ChannelSignal sequence({signalTerm(Waveform::Sequence, 0, 0)});
    for (double t : {0.0, 1e-6, 0.5, 117.4, 3600.0}) {
        EXPECT_EQ(dc.volts(t), 13.8);
        EXPECT_EQ(sum.volts(t), 12.0 + 0.42);
        EXPECT_EQ(sequence.volts(t), 0.0);
    }
}

// The packet maker evaluates a channel's samples a term at a time, four at a
// time where the processor allows: every shape must give what the sample-by-
// sample evaluation gives, to the bit, also in a batch's last samples.
TEST(Waveform, BatchesGiveTheSampleBySampleValuesToTheBit) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    SignalTerm fourTeeth = signalTerm(Waveform::Teeth, 2.4, 0.1, 14.1667);
    fourTeeth.teeth = 4;
    fourTeeth.missing = 1;
    // Copied after the counts are set, so this one has no teeth but still one missing: the edge
    // case for the division of the turn.
    SignalTerm noTeeth = fourTeeth;
    noTeeth.teeth = 0;
    const std::vector<std::vector<SignalTerm>> signals = {
        {signalTerm(Waveform::Dc, 0.0, 13.8)},
        {signalTerm(Waveform::Sine, 0.30, 0.42, 1.2)},
        {signalTerm(Waveform::Sine, 40.0, -3.0, 12345.678, 0.5, 33.0)},
        {signalTerm(Waveform::Square, 2.4, 2.4, 100.0, 0.3)},
        {signalTerm(Waveform::Triangle, 2.0, 2.5, 0.2, 0.5, 270.0)},
        {signalTerm(Waveform::Sawtooth, 4.0, 4.0, 1000.0)},
        {signalTerm(Waveform::Pulse, -13.3, 0.0, 28.33, 0.1)},
        {signalTerm(Waveform::Spike, 300.0, 0.0, 28.33, 0.004, 120.0)},  // from the table
        {signalTerm(Waveform::Spike, 46.0, 0.0, 14.17, 0.001, 40.0)},    // too sharp: exp itself
        {signalTerm(Waveform::Teeth, 2.4, 0.0, 14.1667)},
        {fourTeeth},
        {noTeeth},
        {signalTerm(Waveform::Sine, 1.0, 0.0, inf)},  // no finite cycle count
        {signalTerm(Waveform::Sine, inf, 0.0, 5.0)},
        {signalTerm(Waveform::Noise, 0.05, 0.0)},
        {signalTerm(Waveform::Dc, 0.0, 12.0), signalTerm(Waveform::Pulse, -13.5, 0.0, 14.17, 0.02),
         signalTerm(Waveform::Spike, 46.0, 0.0, 14.17, 0.002, 7.2)},
        {signalTerm(Waveform::Teeth, 2.4, 0.0, 14.1667), signalTerm(Waveform::Noise, 0.05, 0.0)},
        {signalTerm(Waveform::Noise, 0.05, 0.0), signalTerm(Waveform::Noise, 0.5, 1.0)},  // one generator, in turn
        {signalTerm(Waveform::Sequence, 0, 0)},
    };
    constexpr std::size_t kMost = 451;  // not a multiple of four: the last ones go one by one
    // The late starts test the loss of precision in large times: near 1e9 s neighbouring doubles
    // are about 1.2e-7 s apart, still well below the 1.6e-5 s sample distance.
    for (double firstSecond : {0.0, 3.0000017, 7200.5, 1e9}) {
        std::vector<double> times(kMost);
        for (std::size_t i = 0; i < kMost; ++i) times[i] = firstSecond + static_cast<double>(i) * 1.6e-5;
        for (std::size_t s = 0; s < signals.size(); ++s) {
            // One and three stay below a group of four, four fills one exactly, and seven and 451
            // leave three samples over.
            for (std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{7}, kMost}) {
                SCOPED_TRACE(testing::Message() << "signal " << s << " from " << firstSecond << " s, " << count);
                // Both signals are built anew for each count, because noise draws advance the
                // generator and a reused signal would start from a different state.
                ChannelSignal batched(signals[s], 77);
                ChannelSignal single(signals[s], 77);
                std::vector<double> got(count);
                batched.voltsAt(times.data(), count, got.data());
                for (std::size_t i = 0; i < count; ++i) {
                    // Called in sample order, this uses up all noise draws of one sample before
                    // the next sample begins. A batch of two noise terms has to hand out its draws
                    // in that same order.
                    const double want = single.volts(times[i]);
                    // NaN is unequal even to itself and can have different bit patterns, so only
                    // its presence is compared.
                    if (std::isnan(want)) {
                        ASSERT_TRUE(std::isnan(got[i])) << i;
                    } else {
                        // Comparing the bits also tells 0.0 from -0.0, which compare equal as
                        // doubles.
                        ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want))
                            << i << ": " << got[i] << " against " << want;
                    }
                }
            }
        }
    }
}

TEST(Waveform, BatchReadingsRoundHalvesToEvenAndClip) {
    constexpr double step = 0.0625;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Zero volts reads 256, and the range is 0 to 511. Half a step rounds to 0 and reads 256,
    // while one and a half steps round to 2 and read 258. 15.96 V is 255.36 steps and reads 511;
    // 15.97 V is 255.52 steps, rounds to 256 and is clipped to 511.
    const double volts[] = {0.0,         -0.0,        step / 2,     3 * step / 2, -step / 2,    -3 * step / 2,
                            1.0,         -1.0,        15.96,        15.97,        16.0,         -16.0,
                            -16.1,       100.0,       inf,          -inf,         std::nan(""), 2.5e300,
                            0.03125001, -0.03125001, 7.0,          -7.0};
    constexpr std::size_t n = std::size(volts);
    constexpr std::size_t stride = 3;
    // The fill value lies outside the range of readings, so an entry that was written by mistake
    // shows up.
    std::vector<std::uint16_t> out(n * stride, 0xFFFF);
    const std::size_t done = batch::readings(volts, n, step, out.data(), stride);
    // The call returns how many values it converted: none, or the whole groups of four, here 20 of
    // 22. Only those are compared below.
    EXPECT_TRUE(done == 0 || done == n - n % 4) << done;
    for (std::size_t i = 0; i < done; ++i) {
        const double v = volts[i];
        // NaN is handled before the clamp and reads as the middle value; the infinities go through
        // the clamp to 0 and 511.
        const double want =
            std::isnan(v) ? 256.0 : std::clamp(256.0 + std::nearbyint(v / step), 0.0, 511.0);
        EXPECT_EQ(out[i * stride], static_cast<std::uint16_t>(want)) << "volts " << v;
        EXPECT_EQ(out[i * stride + 1], 0xFFFF) << "only every third entry is written";
    }
}

TEST(Waveform, NamesRoundTrip) {
    for (Waveform w : {Waveform::Dc, Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Sawtooth,
                       Waveform::Pulse, Waveform::Spike, Waveform::Teeth, Waveform::Noise, Waveform::Sequence})
        EXPECT_EQ(waveformFromName(waveformName(w)), w);
    // Names are case-sensitive, and an unknown one gives an empty optional.
    EXPECT_FALSE(waveformFromName("Sine").has_value());
    EXPECT_TRUE(ChannelSignal({signalTerm(Waveform::Sequence, 0, 0, 0)}).isSequence());
    // Both values fit a count that starts again after 509 samples: 1000 - 509 = 491.
    EXPECT_EQ(sequenceReading(509), 0);
    EXPECT_EQ(sequenceReading(1000), 491);
}

}  // namespace
}  // namespace kvx::sim
