/*
 * Checks the lookup of a section by name, on ELF images built in memory and on the running test
 * program. makeElf lays out a small valid image in either word size; the tests then look names up
 * in it, cut it short, or overwrite single header fields to see the lookup refuse it.
 */
#include "ui/ElfSection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

namespace kvx {
namespace {

// A minimal ELF image: header, a name table, one data section "kvx_version",
// then the section headers (null, .shstrtab, kvx_version).
std::vector<std::uint8_t> makeElf(bool is64, const std::vector<std::uint8_t>& payload) {
    // The explicit length keeps the embedded zero bytes. Names are referred to by offset:
    // ".shstrtab" starts at 1 and "kvx_version" at 11.
    const std::string names = std::string("\0.shstrtab\0kvx_version\0", 24);
    const std::size_t headerSize = is64 ? 64 : 52;
    const std::size_t entrySize = is64 ? 64 : 40;
    const std::size_t namesAt = headerSize;
    const std::size_t payloadAt = namesAt + names.size();
    // Rounds up to a multiple of 8. A 5-byte payload in a 64-bit image ends at 64 + 24 + 5 = 93,
    // so the table starts at 96.
    const std::size_t tableAt = (payloadAt + payload.size() + 7) & ~std::size_t{7};
    // Zero filling also supplies the null section at index 0 and the header fields left unset
    // below.
    std::vector<std::uint8_t> image(tableAt + 3 * entrySize, 0);
    image[0] = 0x7F;
    image[1] = 'E';
    image[2] = 'L';
    image[3] = 'F';
    image[4] = is64 ? 2 : 1;
    image[5] = 1;
    if (is64) {
        le::putU64(&image[40], tableAt);
        le::putU16(&image[58], static_cast<std::uint16_t>(entrySize));
        le::putU16(&image[60], 3);
        le::putU16(&image[62], 1);
    } else {
        le::putU32(&image[32], static_cast<std::uint32_t>(tableAt));
        le::putU16(&image[46], static_cast<std::uint16_t>(entrySize));
        le::putU16(&image[48], 3);
        le::putU16(&image[50], 1);
    }
    std::memcpy(&image[namesAt], names.data(), names.size());
    if (!payload.empty()) std::memcpy(&image[payloadAt], payload.data(), payload.size());
    auto section = [&](int index, std::uint32_t name, std::uint32_t type, std::size_t offset, std::size_t size) {
        std::uint8_t* e = &image[tableAt + static_cast<std::size_t>(index) * entrySize];
        le::putU32(e, name);
        le::putU32(e + 4, type);
        if (is64) {
            le::putU64(e + 24, offset);
            le::putU64(e + 32, size);
        } else {
            le::putU32(e + 16, static_cast<std::uint32_t>(offset));
            le::putU32(e + 20, static_cast<std::uint32_t>(size));
        }
    };
    section(1, 1, 3, namesAt, names.size());
    section(2, 11, 1, payloadAt, payload.size());
    return image;
}

TEST(ElfSection, FindsTheNamedSectionIn32And64BitFiles) {
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5};
    for (bool is64 : {true, false}) {
        const auto image = makeElf(is64, payload);
        const auto found = ElfSection::fromImage(image, "kvx_version");
        ASSERT_TRUE(found) << is64;
        EXPECT_EQ(*found, payload);
        // A mere prefix of the stored name must not match.
        EXPECT_FALSE(ElfSection::fromImage(image, "kvx_versio"));
        EXPECT_FALSE(ElfSection::fromImage(image, "other"));
    }
}

TEST(ElfSection, RefusesDamagedImages) {
    const std::vector<std::uint8_t> payload(40, 0xAB);
    const auto good = makeElf(true, payload);
    // Truncated anywhere: the lookup fails or finds the intact section, never reads past the end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const auto found = ElfSection::fromImage(cut, "kvx_version");
        if (found) {
            EXPECT_EQ(*found, payload);
        }
    }
    auto badMagic = good;
    badMagic[1] = 'X';
    EXPECT_FALSE(ElfSection::fromImage(badMagic, "kvx_version"));
    auto bigEndian = good;
    bigEndian[5] = 2;
    EXPECT_FALSE(ElfSection::fromImage(bigEndian, "kvx_version"));
    auto hugeSection = good;
    // Follows the table offset stored at byte 40 to entry 2 and overwrites its size field, 32
    // bytes in, with a size far beyond the image.
    le::putU64(&hugeSection[le::getU64(&good[40]) + 2 * 64 + 32], std::uint64_t{1} << 40);
    EXPECT_FALSE(ElfSection::fromImage(hugeSection, "kvx_version"));
    auto namesOutOfRange = good;
    // The name table index now points past the three section headers.
    le::putU16(&namesOutOfRange[62], 7);
    EXPECT_FALSE(ElfSection::fromImage(namesOutOfRange, "kvx_version"));
}

TEST(ElfSection, ReadsFromFiles) {
    EXPECT_FALSE(ElfSection::fromFile("/nonexistent/file", "kvx_version"));
    // On Linux this path is the running program itself, so the test needs the section linked into
    // the test binary.
    const auto self = ElfSection::fromFile("/proc/self/exe", "kvx_version");
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->empty());
}

}  // namespace
}  // namespace kvx
