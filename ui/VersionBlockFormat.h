#pragma once

// The layout of the program's version information block, and a compile-time
// writer for it.
//
// The block is a tree of nodes. Every node starts on a 4-byte boundary:
//
//   u16  length        bytes of the whole node, children included (a multiple of 4)
//   u16  valueLength   bytes of the value (for text: the UTF-8 bytes plus the NUL)
//   u16  type          0 = binary value, 1 = text value
//   key                UTF-8, NUL-terminated, then zero padding to 4 bytes
//   value              valueLength bytes, then zero padding to 4 bytes
//   children           nodes, up to `length`
//
// All numbers are little-endian. The tree of the program's own block:
//
//   "VS_VERSION_INFO"  value: the fixed part (kFixedInfoSize bytes, see below)
//     "StringFileInfo"
//       "040904e4"       one string table per translation, named by language and
//                        code page as eight lower-case hexadecimal digits
//         "ProductVersion" = "1.2.2.19", "FileVersion" = ..., ...
//     "VarFileInfo"
//       "Translation"    value: pairs of u16 language, u16 code page
//
// The fixed part: u32 signature kFixedInfoSignature, u32 layout version 1,
// then file version and product version as four u16 each (major, minor,
// patch, build).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kvx::versionblock {

inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::uint16_t kTypeBinary = 0;
inline constexpr std::uint16_t kTypeText = 1;
inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
inline constexpr std::size_t kFixedInfoSize = 24;
inline constexpr std::string_view kRootKey = "VS_VERSION_INFO";
inline constexpr std::string_view kStringFileInfoKey = "StringFileInfo";
inline constexpr std::string_view kVarFileInfoKey = "VarFileInfo";
inline constexpr std::string_view kTranslationKey = "Translation";
// The ELF section of the program file that holds the block.
inline constexpr std::string_view kSectionName = "kvx_version";

constexpr std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

struct StringValue {
    std::string_view key;
    std::string_view value;
};

struct Version {
    std::uint16_t major = 0, minor = 0, patch = 0, build = 0;
};

struct BlockContents {
    Version fileVersion;
    Version productVersion;
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
    std::span<const StringValue> strings;
};

// Eight lower-case hexadecimal digits of language x 65536 + code page.
constexpr std::array<char, 8> tableName(std::uint16_t language, std::uint16_t codePage) {
    constexpr char kDigits[] = "0123456789abcdef";
    const std::uint32_t translation = (std::uint32_t{language} << 16) | codePage;
    std::array<char, 8> name{};
    for (int i = 0; i < 8; ++i) name[static_cast<std::size_t>(i)] = kDigits[(translation >> (28 - 4 * i)) & 0xF];
    return name;
}

namespace detail {

// Writes into `out` when it is not null, and always counts.
struct Writer {
    std::uint8_t* out = nullptr;
    std::size_t pos = 0;

    constexpr void byte(std::uint8_t b) {
        if (out) out[pos] = b;
        ++pos;
    }
    constexpr void u16(std::uint16_t v) {
        byte(static_cast<std::uint8_t>(v & 0xFF));
        byte(static_cast<std::uint8_t>(v >> 8));
    }
    constexpr void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    constexpr void text(std::string_view s) {
        for (char c : s) byte(static_cast<std::uint8_t>(c));
    }
    constexpr void pad() {
        while (pos % 4 != 0) byte(0);
    }
    constexpr void patchU16(std::size_t at, std::uint16_t v) {
        if (!out) return;
        out[at] = static_cast<std::uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
};

// Starts a node; returns its offset for finish().
constexpr std::size_t begin(Writer& w, std::string_view key, std::uint16_t valueLength, std::uint16_t type) {
    const std::size_t start = w.pos;
    w.u16(0);
    w.u16(valueLength);
    w.u16(type);
    w.text(key);
    w.byte(0);
    w.pad();
    return start;
}

constexpr void finish(Writer& w, std::size_t start) {
    w.pad();
    w.patchU16(start, static_cast<std::uint16_t>(w.pos - start));
}

constexpr void version(Writer& w, const Version& v) {
    w.u16(v.major);
    w.u16(v.minor);
    w.u16(v.patch);
    w.u16(v.build);
}

constexpr void write(Writer& w, const BlockContents& contents) {
    const std::size_t root = begin(w, kRootKey, static_cast<std::uint16_t>(kFixedInfoSize), kTypeBinary);
    w.u32(kFixedInfoSignature);
    w.u32(1);
    version(w, contents.fileVersion);
    version(w, contents.productVersion);
    w.pad();

    const std::size_t stringInfo = begin(w, kStringFileInfoKey, 0, kTypeText);
    const auto name = tableName(contents.language, contents.codePage);
    const std::size_t table = begin(w, std::string_view(name.data(), name.size()), 0, kTypeText);
    for (const StringValue& s : contents.strings) {
        const std::size_t entry = begin(w, s.key, static_cast<std::uint16_t>(s.value.size() + 1), kTypeText);
        w.text(s.value);
        w.byte(0);
        finish(w, entry);
    }
    finish(w, table);
    finish(w, stringInfo);

    const std::size_t varInfo = begin(w, kVarFileInfoKey, 0, kTypeText);
    const std::size_t translation = begin(w, kTranslationKey, 4, kTypeBinary);
    w.u16(contents.language);
    w.u16(contents.codePage);
    finish(w, translation);
    finish(w, varInfo);

    finish(w, root);
}

}  // namespace detail

// Size in bytes of the block that `contents` describes.
constexpr std::size_t blockSize(const BlockContents& contents) {
    detail::Writer counter;
    detail::write(counter, contents);
    return counter.pos;
}

// The block itself; N must be blockSize(contents).
template <std::size_t N>
constexpr std::array<std::uint8_t, N> buildBlock(const BlockContents& contents) {
    std::array<std::uint8_t, N> block{};
    detail::Writer writer{block.data(), 0};
    detail::write(writer, contents);
    return block;
}

}  // namespace kvx::versionblock
