/*
 * Builds and splits the temporary file's path as plain strings, without touching the disk; the
 * default and the chosen folder both go through joined().
 */
#include "recording/TempFilePath.h"

namespace kvx {

namespace {

// Adds a separator only where the folder lacks one; an empty folder gives "/" plus the name.
std::string joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    path += name;
    return path;
}

}  // namespace

std::string defaultTempFolder(std::string_view home) { return joined(home, kTempFolderName); }

std::string defaultTempFilePath(std::string_view home) { return joined(defaultTempFolder(home), kTempFileName); }

std::string initialFolderOf(std::string_view path) {
    const auto last = path.rfind(kPathSeparator);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

std::string pathInChosenFolder(std::string_view folder) { return joined(folder, kTempFileName); }

}  // namespace kvx
