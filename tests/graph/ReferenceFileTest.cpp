// Reference files and the library folder: written, read back, refused when damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graph/ReferenceFile.h"
#include "graph/ReferenceLibrary.h"
#include "platform/LittleEndian.h"
#include "support/ScratchFolder.h"

namespace kvx {
namespace {

// The other tests lean on these values: 300 samples of 8 us make 0.0024 s, channel 2 comes back in
// the listing, and a count of 301 is one too many. The samples stay between 6400 and 7299, so they
// vary without leaving 16 bits.
ReferenceTrace sampleTrace(std::string name = "Alapjárat 850") {
    ReferenceTrace trace;
    trace.name = std::move(name);
    trace.channel = 2;
    trace.samplePeriodUs = 8;
    trace.triggered = true;
    trace.triggerUs = 51234;
    for (int i = 0; i < 300; ++i) trace.samples.push_back(static_cast<std::uint16_t>(6400 + (i * 37) % 900));
    return trace;
}

TEST(ReferenceFile, WhatIsWrittenIsReadBack) {
    const ReferenceTrace trace = sampleTrace();
    const auto bytes = referencefile::encode(trace);
    // The name counts in bytes, not characters: in UTF-8 the default one has 13 characters but 14
    // bytes. With two bytes for each of the 300 samples and four for the checksum, that makes the
    // header plus 618.
    EXPECT_EQ(bytes.size(), referencefile::kHeaderBytes + trace.name.size() + 2 * trace.samples.size() + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "KVXREF");
    const auto read = referencefile::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, trace);
}

TEST(ReferenceFile, DamagedOrForeignBytesAreRefused) {
    const std::vector<std::uint8_t> good = referencefile::encode(sampleTrace());
    // Each case changes the good bytes; the checksum is made again where the
    // case is about a field, so that the field's own check is what refuses it.
    const auto resealed = [](std::vector<std::uint8_t>& b) {
        // FNV-1a over all but the last four bytes, which then take the result in little-endian
        // order. The store needs at least four bytes, so only cases that keep the full length use
        // it.
        std::uint32_t hash = 2166136261u;
        for (std::size_t i = 0; i + 4 < b.size(); ++i) hash = (hash ^ b[i]) * 16777619u;
        le::putU32(b.data() + b.size() - 4, hash);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
    };
    // The offsets repeat the header's layout: version at 6, channel at 8, flags at 9, name length
    // at 10, sample period at 12, sample count at 20. If the layout moves, they must move too, or
    // a case damages another field and still passes.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
        {"a byte more", [](auto& b) { b.push_back(0); }},
        {"another magic", [&](auto& b) { b[0] = 'X'; resealed(b); }},
        {"a later version", [&](auto& b) { le::putU16(b.data() + 6, 2); resealed(b); }},
        {"channel 9", [&](auto& b) { b[8] = 9; resealed(b); }},
        {"an unknown flag", [&](auto& b) { b[9] |= 0x80; resealed(b); }},
        {"a sample period of 6", [&](auto& b) { le::putU32(b.data() + 12, 6); resealed(b); }},
        {"no samples", [&](auto& b) { le::putU32(b.data() + 20, 0); resealed(b); }},
        {"more samples than the bytes", [&](auto& b) { le::putU32(b.data() + 20, 301); resealed(b); }},
        {"a name longer than allowed", [&](auto& b) { le::putU16(b.data() + 10, 200); resealed(b); }},
        {"a flipped sample bit", [](auto& b) { b[referencefile::kHeaderBytes + 20] ^= 0x04; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one damage cannot hide behind the one before.
        std::vector<std::uint8_t> bytes = good;
        c.change(bytes);
        EXPECT_FALSE(referencefile::decode(bytes)) << c.what;
    }
}

TEST(ReferenceLibrary, ReferencesAreAddedListedRenamedAndRemoved) {
    test::ScratchFolder scratch("reflib");
    const ReferenceLibrary library(scratch.path() / "referenciák");  // made by the first add
    // A folder that does not exist yet lists as empty.
    EXPECT_TRUE(library.list().empty());

    const auto first = library.add(sampleTrace("Főtengely / jó"));
    const auto second = library.add(sampleTrace("Főtengely / jó"));
    const auto third = library.add(sampleTrace("Alapjárat"));
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(*first, *second) << "a second reference of one name gets a file of its own";
    // The id is a file name inside the folder, so the slash in the reference's name must not reach
    // it.
    EXPECT_EQ(first->find('/'), std::string::npos);
    // Foreign and damaged files in the folder are not listed and stay.
    std::ofstream(library.folder() / "notes.txt") << "x";
    // This one has the right extension and begins with the magic, but nothing follows, so only
    // reading it can rule it out.
    std::ofstream(library.folder() / "broken.kvxref") << "KVXREF";

    auto entries = library.list();
    ASSERT_EQ(entries.size(), 3u);
    // Added last but listed first: the order is not that of adding.
    EXPECT_EQ(entries[0].name, "Alapjárat");
    EXPECT_EQ(entries[1].name, "Főtengely / jó");
    EXPECT_EQ(entries[0].channel, 2);
    EXPECT_DOUBLE_EQ(entries[0].seconds, 300 * 8 / 1e6);

    // A rename changes the name inside the file and leaves the id alone, so the same id still
    // loads the same samples.
    ASSERT_TRUE(library.rename(*third, "Zárójel"));
    EXPECT_EQ(library.load(*third)->name, "Zárójel");
    EXPECT_EQ(library.load(*third)->samples, sampleTrace().samples);
    EXPECT_FALSE(library.rename(*third, std::string(41, 'x'))) << "a name too long";

    EXPECT_TRUE(library.remove(*first));
    EXPECT_FALSE(library.remove(*first));
    EXPECT_FALSE(library.remove("notes.txt")) << "not a reference of ours";
    EXPECT_FALSE(library.load("../" + *second));
    entries = library.list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "Zárójel");
    EXPECT_TRUE(std::filesystem::exists(library.folder() / "notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(library.folder() / "broken.kvxref"));
}

}  // namespace
}  // namespace kvx
