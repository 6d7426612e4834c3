/*
 * Looks up and stores the temporary recording file's path in the settings store.
 * readTempFileName() judges what counts as a usable stored path, and the lookups built on it
 * differ in what they do without one: resolveTempFileName() also writes the default and makes its
 * folder, while the others just return a path. Each call opens the store anew and keeps nothing in
 * between.
 */
#include "recording/TempFileSetting.h"

#include <filesystem>
#include <system_error>

#include "platform/Prompts.h"
#include "platform/SettingsStore.h"
#include "recording/TempFilePath.h"

namespace kvx {

namespace {

void makeDefaultFolder(std::string_view home) {
    std::error_code ignored;  // most often: the folder is there already
    // Passing an error_code keeps a failure from throwing; the callers go on with the path either
    // way.
    std::filesystem::create_directory(std::filesystem::path(defaultTempFolder(home)), ignored);
}

std::unique_ptr<SettingsKey> openOrTell(SettingsStore& store, Prompts& prompts) {
    auto key = store.open();
    if (!key) prompts.message(kRegistryOpenError, MessageIcon::Error);
    return key;
}

}  // namespace

std::optional<std::string> readTempFileName(const SettingsKey& key) {
    SettingsValue value = key.read(kTempFileNameValue);
    if (value.kind != SettingsValue::Kind::String) return std::nullopt;
    // The + 1 stands for the terminating zero: a path of 511 bytes passes, one of 512 counts as
    // unreadable rather than being cut short.
    if (value.text.size() + 1 > kTempFileNameBufferBytes) return std::nullopt;
    return std::move(value.text);
}

std::string resolveTempFileName(SettingsStore& store, Prompts& prompts, std::string_view home,
                                std::string_view heldInMemory) {
    const auto key = openOrTell(store, prompts);
    if (!key) return std::string(heldInMemory);
    // A stored path leaves here before any folder is made, so a missing folder of the user's own
    // choice is not created.
    if (auto stored = readTempFileName(*key)) return std::move(*stored);
    std::string path = defaultTempFilePath(home);
    // A default that cannot be stored is still used for this recording.
    (void)key->writeString(kTempFileNameValue, path);
    makeDefaultFolder(home);
    return path;
}

std::string storedTempFileName(SettingsStore& store, std::string_view home, std::string_view heldInMemory) {
    const auto key = store.open();
    if (!key) return std::string(heldInMemory);
    return readTempFileName(*key).value_or(defaultTempFilePath(home));
}

std::string tempFileNameForSettingsPage(SettingsStore& store, Prompts& prompts, std::string_view home) {
    const auto key = openOrTell(store, prompts);
    if (!key) return {};
    return readTempFileName(*key).value_or(defaultTempFilePath(home));
}

bool storeTempFileName(SettingsStore& store, Prompts& prompts, std::string_view path, std::string_view home) {
    const auto key = openOrTell(store, prompts);
    // An empty path (the page had nothing to show) would only make the next recording fail.
    if (!key || path.empty() || !key->writeString(kTempFileNameValue, path)) return false;
    // Compares the text exactly, and only after the value is written, so a folder that cannot be
    // made does not turn the result into false.
    if (path == defaultTempFilePath(home)) makeDefaultFolder(home);
    return true;
}

}  // namespace kvx
