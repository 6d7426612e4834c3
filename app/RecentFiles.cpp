/*
 * Keeps the list in memory and writes it back to the settings after a change. Paths are normalised
 * before they are compared, so different spellings of one path meet in the same entry.
 */
#include "app/RecentFiles.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/SettingsKey.h"
#include "platform/SettingsStore.h"

namespace kvx {

namespace {

std::string entryName(std::size_t index) { return "RecentFile" + std::to_string(index + 1); }

// The same file named twice ("a/../b.VNdat", a relative name) is one entry.
std::string normalised(std::string_view path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

RecentFiles::RecentFiles(SettingsStore& settings) : mSettings(settings) {
    const std::unique_ptr<SettingsKey> key = mSettings.open();
    if (!key) return;
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        const SettingsValue value = key->read(entryName(i));
        if (value.kind == SettingsValue::Kind::String && !value.text.empty()) mPaths.push_back(value.text);
    }
}

void RecentFiles::add(std::string_view path) {
    // The copy is made before the list changes, because path may be a view of one of its own
    // entries.
    std::string entry = normalised(path);
    std::erase(mPaths, entry);
    mPaths.insert(mPaths.begin(), std::move(entry));
    if (mPaths.size() > kMaxEntries) mPaths.resize(kMaxEntries);
    store();
}

void RecentFiles::remove(std::string_view path) {
    if (std::erase(mPaths, normalised(path)) != 0) store();
}

void RecentFiles::store() const {
    const std::unique_ptr<SettingsKey> key = mSettings.open();
    if (!key) return;
    // All eight values are written, unused ones as empty strings, which the constructor skips.
    // When three entries shrink to two, this clears RecentFile3, which would otherwise come back
    // at the next start.
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        // A list that cannot be stored stays as it is for this run.
        if (!key->writeString(entryName(i), i < mPaths.size() ? mPaths[i] : std::string())) return;
    }
}

}  // namespace kvx
