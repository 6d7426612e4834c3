#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class SettingsStore;

// The recordings the window showed last, newest first: the Fájl menu's
// "Legutóbbi fájlok". Kept in the settings as "RecentFile1" .. "RecentFile8",
// so the list outlives the program; settings that cannot be opened give an
// empty list and keep nothing.
class RecentFiles {
public:
    static constexpr std::size_t kMaxEntries = 8;

    // Reads the list from `settings`, which must outlive this object.
    explicit RecentFiles(SettingsStore& settings);

    const std::vector<std::string>& paths() const { return mPaths; }
    // Puts `path` (made absolute) first, dropping an older entry of it and the
    // oldest beyond kMaxEntries, and stores the list.
    void add(std::string_view path);
    // Drops `path` (a file that could not be opened any more) and stores the list.
    void remove(std::string_view path);

private:
    void store() const;

    SettingsStore& mSettings;
    std::vector<std::string> mPaths;
};

}  // namespace kvx
