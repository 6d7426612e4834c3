#pragma once

#include <cstddef>
#include <vector>

#include "types/Probe.h"

namespace kvx {

class SettingsStore;

// The user's own probes ("Egyedi" with gain, offset and unit), kept in the
// settings so that the channel properties offer them again. The newest first,
// at most kMaxProbePresets; the value "ProbePresets" holds one per line as
// "gain<TAB>offset<TAB>unit". Lines that do not read back are skipped.
inline constexpr std::size_t kMaxProbePresets = 12;

std::vector<Probe> readProbePresets(SettingsStore& settings);
// Puts a custom probe first (an equal one moves up rather than repeating);
// other kinds are not kept. False when the settings could not be written.
bool rememberProbePreset(SettingsStore& settings, const Probe& probe);

}  // namespace kvx
