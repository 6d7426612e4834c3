/*
 * Checks how probes turn input volts into a quantity with a unit, how a channel record carries
 * them and how the user's own ones are kept in the settings. A probe is a straight line, gain
 * times volts plus offset. setProbe and probeOf move it in and out of a ChannelView, while
 * rememberProbePreset and readProbePresets pass it through a single settings value as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/ProbePresets.h"
#include "platform/MemorySettingsStore.h"
#include "types/ChannelView.h"
#include "types/Probe.h"

namespace kvx {
namespace {

// Each fixed probe at the two ends of its useful input range.
TEST(Probe, PresetsTurnInputVoltsIntoTheirQuantity) {
    // The pressure rows fix both gain and offset: 10 bar over 4 V is 2.5 bar per volt, and 0 bar
    // at 0.5 V needs an offset of -1.25, so 2.5 V gives 6.25 - 1.25 = 5 bar.
    const struct {
        ProbeKind kind;
        double volts;
        double value;
        const char* unit;
    } cases[] = {
        {ProbeKind::None, 1.5, 1.5, "V"},          {ProbeKind::X10, 1.5, 15.0, "V"},
        {ProbeKind::Clamp10mVPerA, 0.25, 25.0, "A"}, {ProbeKind::Clamp100mVPerA, 0.25, 2.5, "A"},
        {ProbeKind::Pressure10Bar, 0.5, 0.0, "bar"}, {ProbeKind::Pressure10Bar, 4.5, 10.0, "bar"},
        {ProbeKind::Pressure10Bar, 2.5, 5.0, "bar"}, {ProbeKind::Custom, 2.0, 2.0, "V"},
    };
    for (const auto& c : cases) {
        const Probe probe = probePreset(c.kind);
        SCOPED_TRACE(std::string(probeKindName(c.kind)));
        EXPECT_EQ(probe.kind, c.kind);
        EXPECT_DOUBLE_EQ(probe.value(c.volts), c.value);
        EXPECT_EQ(probe.unitText(), c.unit);
    }
    // A span drops the offset: 4 V of a pressure transducer is its whole 10 bar.
    EXPECT_DOUBLE_EQ(probePreset(ProbeKind::Pressure10Bar).span(4.0), 10.0);
}

TEST(Probe, KindsHaveTheDialogsNamesAndUnknownNumbersAreNone) {
    EXPECT_EQ(probeKindName(ProbeKind::None), "Nincs");
    EXPECT_EQ(probeKindName(ProbeKind::X10), "x10");
    EXPECT_EQ(probeKindName(ProbeKind::Clamp10mVPerA), "Áramfogó 10 mV/A");
    EXPECT_EQ(probeKindName(ProbeKind::Clamp100mVPerA), "Áramfogó 100 mV/A");
    EXPECT_EQ(probeKindName(ProbeKind::Pressure10Bar), "Nyomásjeladó 0,5–4,5 V = 0–10 bar");
    EXPECT_EQ(probeKindName(ProbeKind::Custom), "Egyedi");
    EXPECT_EQ(probeKindFromNumber(4), ProbeKind::Pressure10Bar);
    // A number without a kind falls back to None, which passes volts through unchanged.
    EXPECT_EQ(probeKindFromNumber(6), ProbeKind::None);
    EXPECT_EQ(probeKindFromNumber(255), ProbeKind::None);
}

TEST(Probe, UnitKeepsEightBytesWithoutSplittingACharacter) {
    // The limit counts bytes, not characters: "abcdef°" fills all eight, and the second sign,
    // which would start at the ninth, is dropped whole.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"psi", "psi"}, {"°C", "°C"}, {"12345678", "12345678"}, {"123456789", "12345678"},
        // "°" is two bytes: the seventh and eighth would be one half each of the second.
        {"abcdef°°", "abcdef°"}, {"", ""},
    };
    for (const auto& c : cases) {
        Probe probe;
        probe.setUnit(c.typed);
        EXPECT_EQ(probe.unitText(), c.kept) << c.typed;
    }
}

TEST(Probe, QuantityIsWrittenWithItsUnit) {
    char buffer[32];
    // The unit follows the formatted text directly, so a space between them has to be part of the
    // format, as in the next case.
    EXPECT_EQ(formatQuantity(buffer, sizeof buffer, "Va = %7.2f", 1.5, "V"), "Va =    1.50V");
    EXPECT_EQ(formatQuantity(buffer, sizeof buffer, "%7.2f ", -12.5, "A"), " -12.50 A");
    EXPECT_EQ(formatQuantity(buffer, sizeof buffer, "%.1f", 20.0, "°C"), "20.0°C");
    // Cut to the buffer, the unit first.
    char small[6];
    // Six bytes hold five characters and the terminating null: "1.50bar" keeps one letter of its
    // unit, and "123.500bar" loses even two of its digits.
    EXPECT_EQ(formatQuantity(small, sizeof small, "%.2f", 1.5, "bar"), "1.50b");
    EXPECT_EQ(formatQuantity(small, sizeof small, "%.3f", 123.5, "bar"), "123.5");
}

TEST(Probe, TheX10FlagOfTheRecordIsTheX10Probe) {
    ChannelView view;
    EXPECT_EQ(probeOf(view), probePreset(ProbeKind::None));
    setProbe(view, probePreset(ProbeKind::X10));
    EXPECT_TRUE(view.hasX10());
    EXPECT_EQ(probeOf(view), probePreset(ProbeKind::X10));
    // Setting another probe must also clear the flag, or probeOf would go on reporting x10.
    setProbe(view, probePreset(ProbeKind::Clamp10mVPerA));
    EXPECT_FALSE(view.hasX10());
    EXPECT_EQ(probeOf(view).unitText(), "A");
    // A record read from a file sets only the flag; one whose flag was cleared
    // keeps no x10 probe.
    ChannelView flagged;
    flagged.x10 = 1;
    EXPECT_EQ(probeOf(flagged), probePreset(ProbeKind::X10));
    ChannelView cleared;
    // The flag wins over the stored probe: clearing it by hand is enough to make probeOf answer
    // None.
    setProbe(cleared, probePreset(ProbeKind::X10));
    cleared.x10 = 0;
    EXPECT_EQ(probeOf(cleared), probePreset(ProbeKind::None));
}

TEST(Probe, TheRecordsImageHoldsNoProbeButTheX10Flag) {
    // The two records differ in nothing but the probe, so equal images show that its gain, offset
    // and unit stay out of the written bytes.
    ChannelView a;
    a.voltsPerDiv = 2.0;
    ChannelView b = a;
    setProbe(b, customProbe(3.0, 1.0, "psi"));
    std::array<std::uint8_t, kChannelViewBytes> imageA{}, imageB{};
    writeChannelView(a, imageA);
    writeChannelView(b, imageB);
    EXPECT_EQ(imageA, imageB);
}

// The user's own probes come back newest first, without repeats, and survive
// a value that is damaged in parts.
TEST(ProbePresets, OwnProbesAreKeptNewestFirst) {
    // The steps below share this store, and each builds on the list the one before it left.
    MemorySettingsStore settings;
    EXPECT_TRUE(readProbePresets(settings).empty());
    const Probe psi = customProbe(25.0, -12.5, "psi");
    const Probe celsius = customProbe(100.0, -50.0, "°C");
    ASSERT_TRUE(rememberProbePreset(settings, psi));
    ASSERT_TRUE(rememberProbePreset(settings, celsius));
    ASSERT_TRUE(rememberProbePreset(settings, probePreset(ProbeKind::Clamp10mVPerA)));  // not a user's own
    EXPECT_EQ(readProbePresets(settings), (std::vector<Probe>{celsius, psi}));
    // Remembering a probe already in the list moves it to the front instead of adding a second
    // entry.
    ASSERT_TRUE(rememberProbePreset(settings, psi));
    EXPECT_EQ(readProbePresets(settings), (std::vector<Probe>{psi, celsius}));
    // Numbers keep every digit.
    const Probe odd = customProbe(1.0 / 3.0, 1e-9, "kPa");
    ASSERT_TRUE(rememberProbePreset(settings, odd));
    EXPECT_EQ(readProbePresets(settings).front(), odd);

    // Each line holds gain, offset and unit, split by tabs. The second line has no fields and the
    // third an offset that is no number, so both are skipped without losing their neighbours; an
    // empty unit is valid.
    settings.setString("ProbePresets", "2\t0\tA\nnot a probe\n1\tx\tbar\n3\t1\t");
    EXPECT_EQ(readProbePresets(settings), (std::vector<Probe>{customProbe(2.0, 0.0, "A"), customProbe(3.0, 1.0, "")}));
    // All twenty gains differ, so none merge: the list stops at kMaxProbePresets, and the last one
    // written, 19 + 1 = 20, stands first.
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(rememberProbePreset(settings, customProbe(k + 1.0, 0.0, "A")));
    EXPECT_EQ(readProbePresets(settings).size(), kMaxProbePresets);
    EXPECT_EQ(readProbePresets(settings).front().gain, 20.0);

    settings.setWriteFails(true);
    EXPECT_FALSE(rememberProbePreset(settings, celsius));
}

}  // namespace
}  // namespace kvx
