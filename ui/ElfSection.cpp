/*
 * Looks up a section by name in an ELF image through a read callback, so the same search serves a
 * file on disk and bytes in memory. It checks the identification bytes, reads the header for its
 * class, loads the section name table and then goes through the section headers until a name
 * matches. Sizes taken from the image are held against limits before memory is allocated for them,
 * and a failed read ends the search with nullopt.
 */
#include "ui/ElfSection.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "platform/LittleEndian.h"

namespace kvx {

namespace {

constexpr std::size_t kIdentSize = 16;
constexpr std::uint8_t kClass32 = 1;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kDataLittle = 1;
constexpr std::uint32_t kSectionNoBits = 8;  // SHT_NOBITS: occupies no file space
// ELF reserves section indexes from 0xFF00 up, so a plain count stays below this.
constexpr std::uint16_t kMaxSections = 0xFF00;
// Bounds the allocation for the name table, whose size comes from the file.
constexpr std::uint64_t kMaxNameTable = 1u << 20;

// The section header fields the search needs, wide enough for both ELF classes.
struct Section {
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Owns the descriptor and closes it on destruction; a copy would close it a second time, hence no
// copying.
class FileReader {
public:
    explicit FileReader(const std::string& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader() {
        if (mFd >= 0) ::close(mFd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool ok() const { return mFd >= 0; }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out) const {
        std::size_t done = 0;
        while (done < size) {
            // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped.
            // End of file and errors both count as failure, because callers need the full size.
            const ssize_t n = ::pread(mFd, out + done, size - done, static_cast<off_t>(offset + done));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int mFd;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> ElfSection::fromFile(const std::string& path, std::string_view name) {
    FileReader file(path);
    if (!file.ok()) return std::nullopt;
    return find([&](std::uint64_t offset, std::size_t size, std::uint8_t* out) { return file.read(offset, size, out); },
                name);
}

std::optional<std::vector<std::uint8_t>> ElfSection::fromImage(std::span<const std::uint8_t> image,
                                                               std::string_view name) {
    return find(
        [&](std::uint64_t offset, std::size_t size, std::uint8_t* out) {
            // Comparing with the remaining bytes avoids the sum offset + size, which could wrap
            // around for a huge offset and pass the test.
            if (offset > image.size() || size > image.size() - offset) return false;
            if (size != 0) std::memcpy(out, image.data() + offset, size);
            return true;
        },
        name);
}

std::optional<std::vector<std::uint8_t>> ElfSection::find(const ReadAt& read, std::string_view name) {
    std::array<std::uint8_t, 64> header{};
    // The first 16 bytes are laid out alike in both classes and tell which header size to read
    // next.
    if (!read(0, kIdentSize, header.data())) return std::nullopt;
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return std::nullopt;
    const std::uint8_t elfClass = header[4];
    if (header[5] != kDataLittle || (elfClass != kClass32 && elfClass != kClass64)) return std::nullopt;
    const bool is64 = elfClass == kClass64;
    const std::size_t headerSize = is64 ? 64 : 52;
    if (!read(0, headerSize, header.data())) return std::nullopt;

    const std::uint64_t tableOffset = is64 ? le::getU64(&header[40]) : le::getU32(&header[32]);
    const std::uint16_t entrySize = le::getU16(&header[is64 ? 58 : 46]);
    const std::uint16_t count = le::getU16(&header[is64 ? 60 : 48]);
    const std::uint16_t namesIndex = le::getU16(&header[is64 ? 62 : 50]);
    const std::size_t minEntry = is64 ? 64 : 40;
    // Entries may be larger than the standard header but not smaller, since readSection takes
    // fixed offsets from each one.
    if (entrySize < minEntry || count == 0 || count >= kMaxSections || namesIndex >= count) return std::nullopt;

    auto readSection = [&](std::uint16_t index, Section& s) {
        std::array<std::uint8_t, 64> e{};
        // Steps by the file's entry size but reads only the known part: with a table at 1000 and
        // entries of 64 bytes, index 3 is read at 1192.
        if (!read(tableOffset + std::uint64_t{index} * entrySize, minEntry, e.data())) return false;
        s.name = le::getU32(&e[0]);
        s.type = le::getU32(&e[4]);
        s.offset = is64 ? le::getU64(&e[24]) : le::getU32(&e[16]);
        s.size = is64 ? le::getU64(&e[32]) : le::getU32(&e[20]);
        return true;
    };

    Section names;
    if (!readSection(namesIndex, names) || names.type == kSectionNoBits || names.size > kMaxNameTable) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> nameTable(static_cast<std::size_t>(names.size));
    if (!read(names.offset, nameTable.size(), nameTable.data())) return std::nullopt;

    for (std::uint16_t i = 0; i < count; ++i) {
        Section s;
        if (!readSection(i, s)) return std::nullopt;
        if (s.name >= nameTable.size()) continue;
        const auto* start = reinterpret_cast<const char*>(nameTable.data() + s.name);
        const std::size_t room = nameTable.size() - s.name;
        const std::size_t length = strnlen(start, room);
        // A length equal to the room means no NUL was found before the table ended, so the name is
        // not accepted even if its characters match.
        if (length == room || std::string_view(start, length) != name) continue;
        // The first section with the wanted name decides: if it has no file bytes or is too large,
        // the search ends without trying later ones.
        if (s.type == kSectionNoBits || s.size > kMaxSectionSize) return std::nullopt;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.size));
        if (!read(s.offset, bytes.size(), bytes.data())) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

}  // namespace kvx
