#pragma once

#include <string>
#include <string_view>

namespace kvx {

// The temporary recording file: where it goes by default, and how the settings
// page turns a chosen folder into the file's path and back.

inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kTempFolderName = "KVX4100 REC";
inline constexpr std::string_view kTempFileName = "KVXTemp.VNdat";

// `home`/KVX4100 REC
std::string defaultTempFolder(std::string_view home);
// `home`/KVX4100 REC/KVXTemp.VNdat
std::string defaultTempFilePath(std::string_view home);

// The folder a path lies in: everything before its last separator; "" when it
// has none (so "/KVXTemp.VNdat" gives "" as well).
std::string initialFolderOf(std::string_view path);

// The temporary file inside `folder`, with exactly one separator between them
// (a folder such as "/" already ends with one).
std::string pathInChosenFolder(std::string_view folder);

}  // namespace kvx
