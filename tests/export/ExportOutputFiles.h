#pragma once

// What an export test reads back of the files it wrote: a whole file, and one
// entry of a sigrok session (a ZIP).
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kvx::test {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes of entry `name`; empty when the archive has none.
inline std::string zipEntry(const std::filesystem::path& path, const std::string& name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << path;
    if (archive == nullptr) return {};
    std::string bytes;
    if (zip_file_t* entry = zip_fopen(archive, name.c_str(), 0)) {
        char buffer[4096];
        for (zip_int64_t n; (n = zip_fread(entry, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(entry);
    }
    zip_close(archive);
    return bytes;
}

}  // namespace kvx::test
