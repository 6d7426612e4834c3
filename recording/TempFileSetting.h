#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kvx {

class Prompts;
class SettingsKey;
class SettingsStore;

// The temporary recording file's path as kept in the settings store, shared by
// the start of a recording and the settings page.

inline constexpr std::string_view kTempFileNameValue = "TempFileName";
// The value is read into a buffer of this size, terminating zero included.
inline constexpr std::size_t kTempFileNameBufferBytes = 512;
inline constexpr std::string_view kRegistryOpenError = "Registry open error.";

// The stored path, when the value is a string that fits the read buffer.
std::optional<std::string> readTempFileName(const SettingsKey& key);

// Where the next recording goes. When the settings cannot be opened the user is
// told and `heldInMemory` (the path used last) stays. When the stored value
// cannot be read or is not a string, the default file under `home` is taken,
// stored and its folder made (one level; an existing folder is fine).
std::string resolveTempFileName(SettingsStore& store, Prompts& prompts, std::string_view home,
                                std::string_view heldInMemory);

// Where the next recording would go, asking and changing nothing: the stored
// path, the default under `home` when nothing readable is stored,
// `heldInMemory` when the settings cannot be opened.
std::string storedTempFileName(SettingsStore& store, std::string_view home, std::string_view heldInMemory);

// The path the settings page starts with: the stored one; the default under
// `home` when nothing readable is stored (so OK never stores an empty path
// over a missing value); "" when the settings cannot be opened (the user is told).
std::string tempFileNameForSettingsPage(SettingsStore& store, Prompts& prompts, std::string_view home);

// Stores the path chosen on the settings page; false (the user is told when the
// settings cannot be opened) when nothing was written. An empty path is never
// stored: no recording could create its file there. Storing the default path
// also makes the default folder, as the start of a recording does when it
// stores the default itself.
bool storeTempFileName(SettingsStore& store, Prompts& prompts, std::string_view path, std::string_view home);

}  // namespace kvx
