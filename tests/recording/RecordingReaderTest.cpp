/*
 * Checks how a recording file is read into the ring: planRecordingWindow picks the blocks for a
 * time position, inspect validates the header and counts whole blocks, and loadWindow copies the
 * chosen blocks to the ring from slot 0 on. The files hold pattern blocks whose contents follow
 * from their number, so a misplaced block shows. Before a load the ring is filled with a known
 * block, which lets expectWindow also prove that the slots behind the window were left alone.
 * Further cases cover files longer than the ring, different numbers of helper threads, read errors
 * and files whose size is wrong.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "RecordingTestFiles.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingReader.h"

namespace kvx {
namespace {

using test::kRingSlots;

// Counts the ring slots that hold file blocks first..first+count-1 from slot 0
// on; the rest of the ring must still hold `untouched`.
void expectWindow(const SampleBlock* ring, std::uint64_t first, std::uint32_t count, const SampleBlock& untouched) {
    for (std::uint32_t s = 0; s < count; ++s)
        ASSERT_TRUE(test::sameBlock(ring[s], test::patternBlock(first + s))) << "slot " << s;
    for (std::uint32_t s = count; s < kRingSlots; ++s) ASSERT_TRUE(test::sameBlock(ring[s], untouched)) << "slot " << s;
}

// Differs from a zeroed block in both samples and minimum, so a slot that was cleared by mistake
// does not pass as untouched.
SampleBlock markerBlock() {
    SampleBlock b{};
    b.samples.fill(0xBEEF);
    b.minimum.fill(1);
    return b;
}

void fillRing(SampleBlock* ring, const SampleBlock& with) {
    for (std::uint32_t s = 0; s < kRingSlots; ++s) ring[s] = with;
}

TEST(RecordingWindowPlan, TakesTheBlocksFromThePositionOnAndTheLastWindowPastTheEnd) {
    struct Case {
        std::uint64_t blocks;
        std::uint64_t position;
        std::uint64_t first;
        std::uint32_t count;
    };
    // A block lasts 7168 µs, and the first block is the position divided by that, rounded down:
    // 7167 still gives block 0, 7168 gives block 1. The count is what remains, at most 16383. A
    // position at or past the end takes the last window instead: for 20000 blocks it starts at
    // 20000 - 16383 = 3617.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0, 7168 * 5, 0, 0},
        {3, 0, 0, 3},
        {3, 7167, 0, 3},
        {3, 7168, 1, 2},
        {3, 7168 * 3, 0, 3},                    // at the end: the last (here the whole) window
        {16383, 0, 0, 16383},
        {16384, 0, 0, 16383},                   // never 16384
        {20000, 0, 0, 16383},
        {20000, 5000 * 7168, 5000, 15000},
        {20000, 5000 * 7168 + 7167, 5000, 15000},
        {20000, 19999 * 7168, 19999, 1},
        {20000, 20000 * 7168, 3617, 16383},     // at the end
        {20000, ~std::uint64_t{0}, 3617, 16383},  // far past it
    };
    for (const Case& c : cases) {
        const RecordingWindow w = planRecordingWindow(c.blocks, c.position, kRingSlots);
        EXPECT_EQ(w.firstBlock, c.first) << c.blocks << " @ " << c.position;
        EXPECT_EQ(w.blocks, c.count) << c.blocks << " @ " << c.position;
        // The window starts on a block boundary, not at the position asked for: position 7167
        // gives a start of 0.
        EXPECT_EQ(w.windowStart(), c.first * 7168);
    }
}

// Files of a handful of blocks, each opened and loaded as the open command does.
TEST(RecordingReader, CountsWholeBlocksOnlyAndLoadsThem) {
    struct Case {
        std::uint64_t blocks;
        // Bytes after the last whole block, as in a recording cut off while a block was being
        // written; 7239 is one byte short of another block.
        std::size_t extra;
    };
    const Case cases[] = {{0, 0}, {0, 100}, {0, 7239}, {1, 0}, {3, 100}, {3, 7239}, {64, 0}, {65, 1}, {129, 0}};
    test::TempFolder folder;
    auto ring = test::makeRing();
    RecordingReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blocks) + " blocks + " + std::to_string(c.extra));
        const std::string path = folder.file("f.VNdat");
        test::writePatternFile(path, 4, c.blocks, c.extra);
        PosixRecordingFile file;
        ASSERT_EQ(file.openForReading(path), 0);
        RecordingInfo info;
        ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
        // For 3 blocks and 100 extra bytes the size is 1612 + 21720 + 100 = 23,432, yet the count
        // stays 3 and the time 3 * 7168 = 21,504 µs.
        EXPECT_EQ(info.fileBytes, 1612 + c.blocks * 7240 + c.extra);
        EXPECT_EQ(info.blockCount, c.blocks);
        EXPECT_EQ(info.totalTime(), c.blocks * 7168);
        EXPECT_EQ(info.header.channelCount, 4u);

        // Markers wipe out the blocks of the case before; otherwise a slot that was not loaded
        // could still hold the right pattern.
        fillRing(ring.get(), markerBlock());
        const RecordingWindow window = planRecordingWindow(info.blockCount, 0, kRingSlots);
        const WindowLoadResult r = reader.loadWindow(file, window, test::ringSpan(ring));
        ASSERT_EQ(r.status, OpenStatus::opened);
        EXPECT_EQ(r.loaded, c.blocks);
        expectWindow(ring.get(), 0, r.loaded, markerBlock());  // the partial block is not read
    }
}

// One 20,000-block file (longer than the ring) shared by the cases below.
class LongRecording : public ::testing::Test {
protected:
    // Runs once for the whole suite, because the file takes 1612 + 20000 * 7240 = 144,801,612
    // bytes and would be costly to write for each test.
    static void SetUpTestSuite() {
        sFolder = new test::TempFolder;
        test::writePatternFile(sFolder->file("long.VNdat"), 8, 20000);
        sRing = test::makeRing().release();
    }
    // The ring was released from its smart pointer in the set-up, so it has to be freed here, in
    // the array form.
    static void TearDownTestSuite() {
        delete[] sRing;
        delete sFolder;
    }
    std::span<SampleBlock> ring() { return {sRing, kRingSlots}; }

    static test::TempFolder* sFolder;
    // Shared by the tests and not reset between them, so each one fills it before it loads.
    static SampleBlock* sRing;
};
test::TempFolder* LongRecording::sFolder = nullptr;
SampleBlock* LongRecording::sRing = nullptr;

TEST_F(LongRecording, OpensWithTheFirstRingfulAndTheWholeLength) {
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(sFolder->file("long.VNdat")), 0);
    RecordingReader reader;
    RecordingInfo info;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    EXPECT_EQ(info.blockCount, 20000u);
    EXPECT_EQ(info.totalTime(), 143'360'000u);  // every block counts, also those the ring cannot hold

    fillRing(sRing, SampleBlock{});
    // The plan stops at 16383 blocks because the write index wraps at 16384: a full ring would
    // give 16384 & 0x3FFF = 0, the same index as an empty one.
    const RecordingWindow window = planRecordingWindow(info.blockCount, 0, kRingSlots);
    const WindowLoadResult r = reader.loadWindow(file, window, ring());
    ASSERT_EQ(r.status, OpenStatus::opened);
    // Blocks 0..16382 in slots 0..16382: the write index becomes 16383, the slot there stays empty.
    EXPECT_EQ(r.loaded & 0x3FFF, 16383u);
    EXPECT_EQ(window.windowStart(), 0u);
    expectWindow(sRing, 0, r.loaded, SampleBlock{});
}

TEST_F(LongRecording, ReloadsTheWindowAtAPosition) {
    struct Case {
        std::uint64_t position;
        std::uint64_t first;
        std::uint32_t count;
    };
    // The positions jump forward, back to the start, to the end and far past it, all through one
    // open file and one reader, so a load must not depend on the one before.
    const Case cases[] = {
        {5000 * 7168, 5000, 15000},
        {0, 0, 16383},
        {20000 * 7168, 3617, 16383},
        {50000 * 7168, 3617, 16383},
    };
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(sFolder->file("long.VNdat")), 0);
    RecordingReader reader;
    RecordingInfo info;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        fillRing(sRing, markerBlock());
        const RecordingWindow window = planRecordingWindow(info.blockCount, c.position, kRingSlots);
        const WindowLoadResult r = reader.loadWindow(file, window, ring());
        ASSERT_EQ(r.status, OpenStatus::opened);
        EXPECT_EQ(r.loaded, c.count);
        EXPECT_EQ(window.windowStart(), c.first * 7168);
        expectWindow(sRing, c.first, c.count, markerBlock());
    }
}

// The window is shared between the caller's thread and the helpers; every split gives the same ring.
TEST_F(LongRecording, EveryNumberOfHelpersLoadsTheSameWindow) {
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(sFolder->file("long.VNdat")), 0);
    // With 0 helpers the calling thread reads the whole window alone.
    for (unsigned helpers : {0u, 1u, 3u}) {
        RecordingReader reader(helpers);
        // These windows are given directly and not planned, which allows short ones and odd starts
        // in the middle of the file. {5000, 15000} and {19990, 10} end exactly at the last block.
        for (const RecordingWindow window :
             {RecordingWindow{0, 16383}, RecordingWindow{5000, 15000}, RecordingWindow{3, 130}, RecordingWindow{7, 64},
              RecordingWindow{19990, 10}}) {
            SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(window.blocks) + " from " +
                         std::to_string(window.firstBlock));
            // Needed in each pass: the same windows are loaded for each number of helpers, and old
            // contents would hide a part that no thread had read.
            fillRing(sRing, markerBlock());
            const WindowLoadResult r = reader.loadWindow(file, window, ring());
            ASSERT_EQ(r.status, OpenStatus::opened);
            ASSERT_EQ(r.loaded, window.blocks);
            expectWindow(sRing, window.firstBlock, window.blocks, markerBlock());
        }
    }
}

// A file whose reads fail from some offset on, as a failing disk does.
class FailingReadFile final : public RecordingFile {
public:
    // Keeps a reference only, so the inner file must outlive this object.
    FailingReadFile(RecordingFile& inner, std::uint64_t failFrom) : mInner(inner), mFailFrom(failFrom) {}
    FileIoResult write(std::span<const std::uint8_t> bytes) override { return mInner.write(bytes); }
    FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        // The end of the range decides: a read that ends exactly at mFailFrom still succeeds,
        // while one that reaches a byte further fails as a whole and delivers nothing.
        if (offset + into.size() > mFailFrom) return {0, EIO};
        return mInner.readAt(offset, into);
    }
    // The true size is passed on, so the reader's size check succeeds and the failure comes from
    // the read itself.
    FileSizeResult size() override { return mInner.size(); }
    int truncate(std::uint64_t bytes) override { return mInner.truncate(bytes); }

private:
    RecordingFile& mInner;
    std::uint64_t mFailFrom;
};

TEST(RecordingReader, ReadErrorsAreReportedWithTheirErrno) {
    test::TempFolder folder;
    const std::string path = folder.file("bad.VNdat");
    test::writePatternFile(path, 8, 300);
    PosixRecordingFile disk;
    ASSERT_EQ(disk.openForReading(path), 0);
    auto ring = test::makeRing();
    for (unsigned helpers : {0u, 1u, 2u}) {
        RecordingReader reader(helpers);
        // In the middle: the last chunk reads, a part after it fails.
        FailingReadFile middle(disk, recordingBlockOffset(100));
        // Reads that reach past the start of block 100 fail. The file has 300 blocks, so a window
        // of 256 is a sound request, and the result must be readFailed and not sizeMismatch.
        WindowLoadResult r = reader.loadWindow(middle, {0, 256}, test::ringSpan(ring));
        EXPECT_EQ(r.status, OpenStatus::readFailed) << helpers;
        EXPECT_EQ(reader.lastError(), EIO);
        // In the last chunk, which is read first.
        FailingReadFile end(disk, recordingBlockOffset(290));
        r = reader.loadWindow(end, {0, 300}, test::ringSpan(ring));
        EXPECT_EQ(r.status, OpenStatus::readFailed);
        // In the header.
        FailingReadFile header(disk, 100);
        RecordingInfo info;
        // The header is 1612 bytes long, so reading it crosses offset 100.
        EXPECT_EQ(reader.inspect(header, info), OpenStatus::readFailed);
        EXPECT_EQ(reader.lastError(), EIO);
    }
}

// A refused file leaves what the caller gave as it was.
TEST(RecordingReader, RefusesUnsoundFilesWithoutTouchingTheCaller) {
    // Builds a file image of the given length. The filler 0x5A also covers the eight
    // identification bytes, so the refusals expected below rest on the size and the channel count
    // alone.
    auto image = [](std::size_t bytes, std::uint32_t channelCount) {
        std::vector<std::uint8_t> b(bytes, 0x5A);
        // The count goes to offset 8 with the low byte first; an image shorter than 12 bytes has
        // no room for it.
        if (bytes >= 12)
            for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<std::uint8_t>(channelCount >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Bytes that size() reports beyond those that can be read.
        std::uint64_t overstated;
        OpenStatus status;
    };
    // Only 1, 2, 4 and 8 are valid counts. 0x01000001 has a low byte of 1, so it is refused only
    // if all four bytes are looked at. An image of 1000 bytes that claims 612 more reaches the
    // 1612 of a header, so the lack shows up when reading: sizeMismatch, not shortHeader.
    const Case cases[] = {
        {"empty", {}, 0, OpenStatus::shortHeader},
        {"identification only", image(12, 8), 0, OpenStatus::shortHeader},
        {"one byte short", image(1611, 8), 0, OpenStatus::shortHeader},
        {"channel count 0", image(1612, 0), 0, OpenStatus::badChannelCount},
        {"channel count 3", image(1612 + 7240, 3), 0, OpenStatus::badChannelCount},
        {"channel count 16", image(1612, 16), 0, OpenStatus::badChannelCount},
        {"channel count 0x01000001", image(1612, 0x01000001), 0, OpenStatus::badChannelCount},
        {"channel count all ones", image(1612, 0xFFFFFFFF), 0, OpenStatus::badChannelCount},
        {"size claims a header it lacks", image(1000, 8), 612, OpenStatus::sizeMismatch},
        {"size claims a block it lacks", image(1612 + 7240 * 2, 8), 7240, OpenStatus::sizeMismatch},
        {"size claims two more blocks", image(1612, 1), 7240 * 2 + 3, OpenStatus::sizeMismatch},
    };
    RecordingReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRecordingFile memory(c.bytes);
        test::OverstatedSizeFile file(memory, c.overstated);
        RecordingInfo info;
        // Values that a refused file must leave in place; a reader that filled the caller's info
        // while still checking would overwrite them.
        info.header.channelCount = 8;
        info.header.channels[0].setShortName("kept");
        info.blockCount = 77;
        const RecordingInfo before = info;
        // The second inspect belongs to the failure message and runs only if the comparison fails.
        EXPECT_EQ(reader.inspect(file, info), c.status) << openStatusName(reader.inspect(file, info));
        EXPECT_EQ(info.header, before.header);
        EXPECT_EQ(info.blockCount, 77u);
    }
}

TEST(RecordingReader, WindowBeyondTheFileIsRefusedBeforeTheRingChanges) {
    // The file was sound when opened and is shorter now than the window asks.
    test::TempFolder folder;
    const std::string path = folder.file("cut.VNdat");
    test::writePatternFile(path, 8, 200);
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(path), 0);
    auto ring = test::makeRing();
    fillRing(ring.get(), markerBlock());
    RecordingReader reader;
    // Each window ends one block past the 200 in the file: 0 + 201, 150 + 51 and 199 + 2 all come
    // to 201.
    for (const RecordingWindow window : {RecordingWindow{0, 201}, RecordingWindow{150, 51}, RecordingWindow{199, 2}}) {
        const WindowLoadResult r = reader.loadWindow(file, window, test::ringSpan(ring));
        EXPECT_EQ(r.status, OpenStatus::sizeMismatch);
        EXPECT_EQ(r.loaded, 0u);
    }
    // The size says more than can be read: the window's last chunk is read first and comes up short.
    MemoryRecordingFile memory(test::readWholeFile(path));
    // Claims ten blocks more than it has, 210 in all. Both windows below end within that, at 210
    // and 205, so the size check lets them through and only the read can find the lack.
    test::OverstatedSizeFile liar(memory, 7240 * 10);
    EXPECT_EQ(reader.loadWindow(liar, {100, 110}, test::ringSpan(ring)).status, OpenStatus::sizeMismatch);
    EXPECT_EQ(reader.loadWindow(liar, {0, 205}, test::ringSpan(ring)).status, OpenStatus::sizeMismatch);
    // With a count of 0 the whole ring is compared with the marker, so not even the blocks that
    // could be read may have been stored.
    expectWindow(ring.get(), 0, 0, markerBlock());

    // These requests are wrong in themselves: 16384 blocks are one more than the ring may hold,
    // and a span of 1000 slots is not a whole ring, even for one block. The first also exceeds the
    // 200-block file, yet badRequest is reported, so the request is judged before the file size.
    EXPECT_EQ(reader.loadWindow(file, {0, 16384}, test::ringSpan(ring)).status, OpenStatus::badRequest);
    EXPECT_EQ(reader.loadWindow(file, {0, 1}, test::ringSpan(ring).first(1000)).status, OpenStatus::badRequest);
    expectWindow(ring.get(), 0, 0, markerBlock());
}

}  // namespace
}  // namespace kvx
