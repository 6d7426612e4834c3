#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graph/ReferenceTrace.h"

namespace kvx {

// The reference library: one small file per reference (ReferenceFile.h) in a
// folder of the settings folder. Files that are not references, or are
// damaged, are left alone and not listed.
class ReferenceLibrary {
public:
    static constexpr const char* kExtension = ".kvxref";

    struct Entry {
        std::string file;  // the file's name in the folder: what the calls below take
        std::string name;
        int channel = 0;
        double seconds = 0.0;  // the span's length
    };

    explicit ReferenceLibrary(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    const std::filesystem::path& folder() const { return mFolder; }

    // Every reference in the folder, by name.
    std::vector<Entry> list() const;
    // Writes a new file (the folder made if needed) named after the
    // reference; returns its file name, nothing when it could not be written.
    std::optional<std::string> add(const ReferenceTrace& trace) const;
    std::optional<ReferenceTrace> load(const std::string& file) const;
    bool remove(const std::string& file) const;
    // The reference in `file` gets `name` (the file keeps its name).
    bool rename(const std::string& file, const std::string& name) const;

private:
    // Inside the folder, a plain name of ours: nothing else is read, written or removed.
    std::optional<std::filesystem::path> pathOf(const std::string& file) const;
    bool write(const std::filesystem::path& path, const ReferenceTrace& trace) const;

    std::filesystem::path mFolder;
};

}  // namespace kvx
