/*
 * Keeps the custom probes as lines of text in one settings value. Reading turns each line into a
 * probe, and remembering reads the whole list, changes it in memory and writes it back as one
 * string.
 */
#include "graph/ProbePresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {
namespace {

constexpr std::string_view kPresetsValue = "ProbePresets";

// The number has to fill the whole field, so "10x" fails. from_chars also accepts "inf" and "nan",
// which the last test turns away.
bool readNumber(std::string_view text, double& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

bool readLine(std::string_view line, Probe& probe) {
    const std::size_t a = line.find('\t');
    if (a == std::string_view::npos) return false;
    const std::size_t b = line.find('\t', a + 1);
    if (b == std::string_view::npos) return false;
    double gain = 0.0, offset = 0.0;
    if (!readNumber(line.substr(0, a), gain) || !readNumber(line.substr(a + 1, b - a - 1), offset)) return false;
    // Everything after the second tab is the unit, which may be empty.
    probe = customProbe(gain, offset, line.substr(b + 1));
    return true;
}

std::string lineOf(const Probe& probe) {
    char numbers[64];
    // 17 significant digits bring a double back exactly. Each number takes at most 24 characters,
    // so both with their tabs fit in 64.
    const int n = std::snprintf(numbers, sizeof numbers, "%.17g\t%.17g\t", probe.gain, probe.offset);
    std::string line(numbers, static_cast<std::size_t>(std::max(n, 0)));
    // The separators cannot be part of a unit.
    for (const char c : probe.unitText()) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

}  // namespace

std::vector<Probe> readProbePresets(SettingsStore& settings) {
    std::vector<Probe> presets;
    const auto key = settings.open();
    if (!key) return presets;
    const SettingsValue value = key->read(kPresetsValue);
    if (value.kind != SettingsValue::Kind::String) return presets;
    std::string_view rest = value.text;
    // The limit counts the probes that were read, not the lines, so a damaged line takes no
    // probe's place.
    while (!rest.empty() && presets.size() < kMaxProbePresets) {
        const std::size_t end = rest.find('\n');
        Probe probe;
        if (readLine(rest.substr(0, end), probe)) presets.push_back(probe);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return presets;
}

bool rememberProbePreset(SettingsStore& settings, const Probe& probe) {
    // Nothing has to be stored for such a probe, so this counts as success; false is left for a
    // failed write.
    if (probe.kind != ProbeKind::Custom || !std::isfinite(probe.gain) || !std::isfinite(probe.offset)) return true;
    std::vector<Probe> presets = readProbePresets(settings);
    std::erase(presets, probe);
    presets.insert(presets.begin(), probe);
    // Erasing before inserting keeps the list free of repeats; with twelve others already stored,
    // the new one pushes out the last, which is the oldest.
    if (presets.size() > kMaxProbePresets) presets.resize(kMaxProbePresets);
    std::string text;
    for (const Probe& p : presets) {
        if (!text.empty()) text += '\n';
        text += lineOf(p);
    }
    const auto key = settings.open();
    return key && key->writeString(kPresetsValue, text);
}

}  // namespace kvx
