/*
 * Stores references as files in one folder and finds them again by file name. The folder itself is
 * the only state: listing and loading go to the disk each time, with no cache to keep in step. The
 * calls that take a file name pass it through pathOf first, and adding and renaming share the same
 * write.
 */
#include "graph/ReferenceLibrary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "graph/ReferenceFile.h"

namespace kvx {

namespace {

// A file name from a reference's name: letters, digits, '-' and '_' kept
// (UTF-8 letters beyond ASCII too), the rest '_'.
std::string stemOf(const std::string& name) {
    // Works byte by byte, so "U1 (V)" becomes "U1__V_". Dots and slashes are replaced too, which
    // keeps the result a single plain name.
    std::string stem;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' ||
                          u == '_' || u >= 0x80;
        stem.push_back(keep ? c : '_');
    }
    if (stem.empty()) stem = "referencia";
    return stem;
}

}  // namespace

std::optional<std::filesystem::path> ReferenceLibrary::pathOf(const std::string& file) const {
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == ".." ||
        !file.ends_with(kExtension))
        return std::nullopt;
    return mFolder / file;
}

std::vector<ReferenceLibrary::Entry> ReferenceLibrary::list() const {
    std::vector<Entry> entries;
    std::error_code error;
    // With the error code given, a folder that does not exist yet yields an empty list instead of
    // an exception.
    for (const auto& item : std::filesystem::directory_iterator(mFolder, error)) {
        const std::string file = item.path().filename().string();
        if (!item.is_regular_file(error) || !pathOf(file)) continue;
        // Each file is read and decoded in full, since the name and length come from its contents;
        // whatever fails to decode is passed over.
        if (const auto trace = load(file)) {
            // 500000 samples of 4 microseconds make 2 seconds.
            entries.push_back(Entry{file, trace->name, trace->channel,
                                    static_cast<double>(trace->samples.size()) * trace->samplePeriodUs / 1e6});
        }
    }
    // The directory's order is unspecified. Equal names are ordered by file, so the list comes out
    // the same each time.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name != b.name ? a.name < b.name : a.file < b.file; });
    return entries;
}

std::optional<ReferenceTrace> ReferenceLibrary::load(const std::string& file) const {
    const auto path = pathOf(file);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    // No reference is larger than its greatest sample count allows.
    constexpr std::size_t kLargest = referencefile::kHeaderBytes + ReferenceTrace::kMaxNameBytes +
                                     2 * ReferenceTrace::kMaxSamples + 4;
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    // The last, partly filled read fails but still has bytes to take; only a read that gets none
    // ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        // Checked after each chunk, so a huge file is given up early instead of being read whole
        // into memory.
        if (bytes.size() > kLargest) return std::nullopt;
    }
    return referencefile::decode(bytes);
}

bool ReferenceLibrary::write(const std::filesystem::path& path, const ReferenceTrace& trace) const {
    // Written beside it and moved over it, so a failed write leaves the old file whole.
    const std::filesystem::path part = path.string() + ".part";
    const std::vector<std::uint8_t> bytes = referencefile::encode(trace);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may fail only when flushed; a file that
        // could not be opened ends up here too.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    if (error) std::filesystem::remove(part, error);
    return !error;
}

std::optional<std::string> ReferenceLibrary::add(const ReferenceTrace& trace) const {
    if (!trace.valid()) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(mFolder, error);
    if (error) return std::nullopt;
    const std::string stem = stemOf(trace.name);
    // The first free name is taken: "Ua.kvxref", then "Ua-2.kvxref", up to "-9999". References may
    // therefore share a name while their files differ.
    for (int n = 1; n < 10000; ++n) {
        const std::string file = n == 1 ? stem + kExtension : stem + "-" + std::to_string(n) + kExtension;
        if (std::filesystem::exists(mFolder / file, error)) continue;
        if (!write(mFolder / file, trace)) return std::nullopt;
        return file;
    }
    return std::nullopt;
}

bool ReferenceLibrary::remove(const std::string& file) const {
    const auto path = pathOf(file);
    std::error_code error;
    // False also when there was no such file to remove.
    return path && std::filesystem::remove(*path, error) && !error;
}

bool ReferenceLibrary::rename(const std::string& file, const std::string& name) const {
    const auto path = pathOf(file);
    auto trace = load(file);
    // A name that is too long is refused here, as encoding would cut it without notice.
    if (!path || !trace || name.size() > ReferenceTrace::kMaxNameBytes) return false;
    trace->name = name;
    // The name is part of the file's contents, so the whole file is written again under its old
    // file name.
    return write(*path, *trace);
}

}  // namespace kvx
