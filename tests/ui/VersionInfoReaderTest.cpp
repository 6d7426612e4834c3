/*
 * Tests the reader of the program's version block from three sources: the block linked into the
 * program, an ELF file on disk and blocks built or damaged in memory. Each case loads a block,
 * then asks for strings by key or for raw values by path. A refused load must leave the reader
 * unloaded, with translation 0 and empty strings.
 */
#include "ui/VersionInfoReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ui/OwnVersionBlock.h"
#include "ui/VersionBlockFormat.h"

namespace kvx {
namespace {

namespace vb = versionblock;

TEST(VersionInfoReader, OwnBlockCarriesTheProgramStrings) {
    VersionInfoReader reader;
    ASSERT_TRUE(reader.loadOwn());
    // The high word is the language and the low word the code page: 0x04E4 is 1252.
    EXPECT_EQ(reader.translation(), 0x040904E4u);
    EXPECT_EQ(reader.GetProductVersion(), "1.2.2.19");
    const std::pair<const char*, const char*> expected[] = {
        {"ProductVersion", "1.2.2.19"},
        {"FileVersion", "1.2.2.19"},
        {"ProductName", "KVX-4100 Data Logger"},
        {"FileDescription", "KVX-4100 Data Logger"},
        {"CompanyName", "Vendral"},
        {"LegalCopyright", "Copyright (C) 2026 Vendral"},
        {"InternalName", "kvx4100"},
        {"OriginalFilename", "kvx4100"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(reader.GetString(key), value) << key;
    // A key that the block does not hold gives an empty string, not an error.
    EXPECT_EQ(reader.GetString("Comments"), "");
}

TEST(VersionInfoReader, ReadsTheBlockBackFromTheProgramFile) {
    // This test program links the version information, so its own ELF file carries the section.
    VersionInfoReader reader;
    ASSERT_TRUE(reader.Load("/proc/self/exe"));
    EXPECT_EQ(reader.translation(), 0x040904E4u);
    EXPECT_EQ(reader.GetProductVersion(), "1.2.2.19");

    VersionInfoReader own;
    ASSERT_TRUE(own.loadOwn());
    // The path "\\" names the root value, the fixed part with the version numbers.
    EXPECT_EQ(reader.query("\\")->bytes.size(), own.query("\\")->bytes.size());
}

TEST(VersionInfoReader, AsksForTheStringTableOfTheTranslation) {
    // The translation becomes eight lower-case hex digits, padded with zeros: 1 gives "00000001".
    EXPECT_EQ(VersionInfoReader::stringPath(0x040904E4, "ProductVersion"),
              "\\StringFileInfo\\040904e4\\ProductVersion");
    EXPECT_EQ(VersionInfoReader::stringPath(0x00000001, "X"), "\\StringFileInfo\\00000001\\X");

    VersionInfoReader reader;
    ASSERT_TRUE(reader.loadOwn());
    EXPECT_EQ(reader.GetString("ProductVersion", 0x040904E4), "1.2.2.19");
    EXPECT_EQ(reader.GetString("ProductVersion", 0x040E04E2), "") << "no table for that translation";
    // Sub-block keys compare without regard to case, as the platform's lookup does.
    const auto value = reader.query("\\stringfileinfo\\040904E4\\productversion");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, vb::kTypeText);
    // The comparison covers all the bytes, so the value must come without a terminating NUL.
    EXPECT_EQ(std::string(value->bytes.begin(), value->bytes.end()), "1.2.2.19");
}

// Builds a block whose language differs from the program's own, so a reader with a fixed default
// table would fail here. Code page 1250 is 0x04E2, which with language 0x040E makes 0x040E04E2.
TEST(VersionInfoReader, FirstTranslationDecidesTheDefaultTable) {
    static constexpr vb::StringValue strings[] = {{"ProductVersion", "9.8.7.6"}};
    static constexpr vb::BlockContents contents{{9, 8, 7, 6}, {9, 8, 7, 6}, 0x040E, 1250, strings};
    // The block's size is a template argument, so the contents have to be compile-time constants.
    constexpr auto block = vb::buildBlock<vb::blockSize(contents)>(contents);
    VersionInfoReader reader;
    ASSERT_TRUE(reader.loadBlock(block));
    EXPECT_EQ(reader.translation(), 0x040E04E2u);
    EXPECT_EQ(reader.GetProductVersion(), "9.8.7.6");
    EXPECT_EQ(reader.GetString("ProductVersion", 0x040904E4), "");
}

TEST(VersionInfoReader, FixedPartHoldsTheVersionNumbers) {
    VersionInfoReader reader;
    ASSERT_TRUE(reader.loadOwn());
    const auto fixed = reader.query("\\");
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->bytes.size(), vb::kFixedInfoSize);
    // Joins two bytes with the low one first, independent of the byte order of the machine.
    const auto u16 = [&](std::size_t at) { return fixed->bytes[at] | (fixed->bytes[at + 1] << 8); };
    EXPECT_EQ(u16(0) | (u16(2) << 16), static_cast<int>(vb::kFixedInfoSignature));
    EXPECT_EQ(u16(8), 1);
    EXPECT_EQ(u16(10), 2);
    EXPECT_EQ(u16(12), 2);
    EXPECT_EQ(u16(14), 19);
}

TEST(VersionInfoReader, NothingLoadedGivesEmptyStrings) {
    VersionInfoReader reader;
    EXPECT_EQ(reader.GetProductVersion(), "");
    EXPECT_FALSE(reader.Load("/nonexistent/kvx4100"));
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(reader.translation(), 0u);
    EXPECT_EQ(reader.GetProductVersion(), "");

    ASSERT_TRUE(reader.loadOwn());
    // Release must bring a loaded reader back to the same answers as one that never loaded
    // anything.
    reader.Release();
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(reader.translation(), 0u);
    EXPECT_EQ(reader.GetProductVersion(), "");
}

TEST(VersionInfoReader, FilesWithoutVersionInformationAreRefused) {
    const std::string text = ::testing::TempDir() + "kvx_not_elf.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(text) << "not a program file at all, just some text";
    VersionInfoReader reader;
    EXPECT_FALSE(reader.Load(text));
    // A real ELF file without the section.
    EXPECT_FALSE(reader.Load("/bin/sh"));
    EXPECT_FALSE(reader.loaded());
}

TEST(VersionInfoReader, BlockWithoutTranslationListIsRefused) {
    const auto own = ownVersionBlock();
    // A copy that can be changed; the program's own block stays as it is for the other tests.
    std::vector<std::uint8_t> block(own.begin(), own.end());
    const std::string key = "Translation";
    // Searches the raw bytes for the key, so the test does not depend on its offset. Overwriting
    // its last letter keeps all lengths valid, and the refusal can then come from the missing list
    // alone.
    const auto at = std::search(block.begin(), block.end(), key.begin(), key.end());
    ASSERT_NE(at, block.end());
    *(at + 10) = 'x';  // "Translatiox": the list is gone
    VersionInfoReader reader;
    EXPECT_FALSE(reader.loadBlock(block));
    EXPECT_FALSE(reader.loaded());
    EXPECT_EQ(reader.GetProductVersion(), "");
}

TEST(VersionInfoReader, DamagedBlocksNeverReadOutsideTheirBytes) {
    const auto own = ownVersionBlock();
    // Every truncation: the root length then points past the end, so nothing is found.
    for (std::size_t n = 0; n < own.size(); ++n) {
        VersionInfoReader reader;
        EXPECT_FALSE(reader.loadBlock(own.first(n))) << n;
    }
    // Every single-byte corruption of the header words: loads or refuses, never crashes,
    // and whatever string it yields lies inside the block.
    for (std::size_t at = 0; at < own.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x07}}) {
            std::vector<std::uint8_t> block(own.begin(), own.end());
            block[at] = value;
            VersionInfoReader reader;
            if (reader.loadBlock(block)) {
                EXPECT_LE(reader.GetProductVersion().size(), block.size());
            }
        }
    }
}

}  // namespace
}  // namespace kvx
