/*
 * Checks that sample blocks taken from the ring reach a recording file whole, in order and
 * readable again. Most tests fill the ring with numbered pattern blocks, write a range given by
 * its first slot and the slot after its last, and then load the file through the reader. A file is
 * a 1612-byte header followed by blocks of 7240 bytes, so its size tells how many blocks it holds.
 * Failing files cut a write at a chosen block to check what stays behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "RecordingTestFiles.h"
#include "recording/BlockWriter.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingReader.h"

namespace kvx {
namespace {

using test::kRingSlots;

// Puts pattern blocks 0..count-1 into the ring from `oldest` on, wrapping at
// the ring's end, and returns the write index after them.
std::uint32_t fillFrom(SampleBlock* ring, std::uint32_t oldest, std::uint32_t count) {
    // The mask wraps indexes into 0 to 16383. With oldest 16380 and count 10, blocks 0 to 3 go to
    // slots 16380 to 16383, blocks 4 to 9 to slots 0 to 5, and the returned write index is 6.
    for (std::uint32_t k = 0; k < count; ++k) ring[(oldest + k) & 0x3FFF] = test::patternBlock(k);
    return (oldest + count) & 0x3FFF;
}

// Opens `path` as the open command does and expects pattern blocks 0..count-1.
void expectRecording(const std::string& path, std::uint32_t count) {
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(path), 0);
    RecordingReader reader;
    RecordingInfo info;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    // Ten blocks, for example, must give exactly 1612 + 72400 = 74012 bytes.
    EXPECT_EQ(info.fileBytes, 1612 + std::uint64_t{count} * 7240) << "no partial block is left";
    ASSERT_EQ(info.blockCount, count);
    auto ring = test::makeRing();
    // The planned window has to cover every block of the file, as the loaded count is compared
    // with the full count below.
    const WindowLoadResult r = reader.loadWindow(file, planRecordingWindow(info.blockCount, 0, kRingSlots),
                                                 test::ringSpan(ring));
    ASSERT_EQ(r.status, OpenStatus::opened);
    ASSERT_EQ(r.loaded, count);
    for (std::uint32_t k = 0; k < count; ++k) ASSERT_TRUE(test::sameBlock(ring[k], test::patternBlock(k))) << k;
}

TEST(BlockWriter, SavedMemoryOpensWithIdenticalBlocks) {
    struct Case {
        std::uint32_t oldest;
        std::uint32_t count;
    };
    // A full ring holds 16383 blocks, one less than its slots, because equal read and write
    // indexes mean an empty range. Starting at 9000 it ends with write index 8999. The case with
    // no blocks leaves a header alone, which must still open.
    const Case cases[] = {
        {0, 0}, {0, 1}, {0, 64}, {0, 65}, {16380, 10},  // wraps at the ring's end
        {16383, 1}, {9000, 16383},                        // a full ring, wrapping
    };
    test::TempFolder folder;
    auto ring = test::makeRing();
    BlockWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " from slot " + std::to_string(c.oldest));
        const std::uint32_t write = fillFrom(ring.get(), c.oldest, c.count);
        // Each case uses the same path again, so create has to drop the blocks of the case before.
        const std::string path = folder.file("saved.VNdat");
        PosixRecordingFile file;
        ASSERT_EQ(file.create(path), 0);
        ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
        const BlockWriteResult r = WriteMemoryBlocks(file, writer, test::ringSpan(ring), c.oldest, write);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.written, c.count);
        // Must be closed before the check, which opens the same path: a recording file refuses a
        // second opener.
        file.close();
        expectRecording(path, c.count);
    }
}

TEST(BlockWriter, WritesTheHandBuiltImageOfEachBlock) {
    auto ring = test::makeRing();
    const std::uint32_t write = fillFrom(ring.get(), 16383, 3);
    MemoryRecordingFile file;
    BlockWriter writer;
    // Block 0 is in slot 16383 and blocks 1 and 2 are in slots 0 and 1, so the write index is 2.
    // No header is written here, which puts block k at byte k * 7240.
    ASSERT_TRUE(writer.writeRange(file, test::ringSpan(ring), 16383, write).ok());
    ASSERT_EQ(file.bytes().size(), 3u * 7240);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::vector<std::uint8_t> want = test::patternBlockBytes(k);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), file.bytes().begin() + k * 7240)) << k;
    }
}

TEST(BlockWriter, SuccessiveBatchesAppendAsTheRecordingThreadWritesThem) {
    auto ring = test::makeRing();
    fillFrom(ring.get(), 16370, 40);
    test::TempFolder folder;
    const std::string path = folder.file("rec.VNdat");
    PosixRecordingFile file;
    ASSERT_EQ(file.create(path), 0);
    ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
    BlockWriter writer;
    std::uint32_t record = 16370;
    // The batches add up to the 40 blocks in the ring. The read index goes from 16370 to 16371,
    // 16376, 16376 and 16379, and the last batch of 31 wraps to 26. The batch of 0 must succeed
    // and add nothing.
    for (std::uint32_t batch : {1u, 5u, 0u, 3u, 31u}) {
        const std::uint32_t write = (record + batch) & 0x3FFF;
        const BlockWriteResult r = writer.writeRange(file, test::ringSpan(ring), record, write);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.written, batch);
        // Moves on by what was really written, so the next batch starts at the first block not yet
        // in the file.
        record = (record + r.written) & 0x3FFF;
    }
    file.close();
    expectRecording(path, 40);
}

// A full disk at block k of a batch: blocks 1..k-1 stay in the file, which
// still opens, and the cause is 13.
TEST(BlockWriter, FullDiskKeepsTheBlocksBeforeTheFailingOne) {
    struct Case {
        std::uint32_t batch;
        std::uint32_t failingBlock;
        std::size_t partialBytes;
        int error;
        int cause;
    };
    // In the case {10, 3, 4000} blocks 1 and 2 are written whole and block 3 stops after 4000
    // bytes, which must be cut off again. A used-up quota counts as a full disk and gives cause
    // 13; other errors give cause 1.
    const Case cases[] = {
        {10, 3, 0, ENOSPC, 13},     {10, 3, 4000, ENOSPC, 13}, {10, 1, 0, ENOSPC, 13},
        {10, 1, 7239, ENOSPC, 13},  {10, 10, 1, ENOSPC, 13},   {64, 64, 100, ENOSPC, 13},
        {200, 65, 0, ENOSPC, 13},   {200, 130, 7000, EDQUOT, 13}, {10, 4, 50, EIO, 1},
        {10, 2, 0, EACCES, 1},
    };
    test::TempFolder folder;
    auto ring = test::makeRing();
    BlockWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.failingBlock) + " of " + std::to_string(c.batch) + ", " +
                     std::to_string(c.partialBytes) + " bytes of it, errno " + std::to_string(c.error));
        const std::uint32_t oldest = 16300;  // the batch wraps at the ring's end
        // From slot 16300 there are 84 slots up to the ring's end, so a batch of 200 wraps and its
        // block 130 fails after the wrap, while the shorter batches end before it.
        const std::uint32_t write = fillFrom(ring.get(), oldest, c.batch);
        const std::string path = folder.file("full.VNdat");
        PosixRecordingFile disk;
        ASSERT_EQ(disk.create(path), 0);
        // The header's 1612 bytes pass, so that failing blocks are counted from the first sample
        // block.
        test::FailingWriteFile file(disk, 1612, c.failingBlock, c.partialBytes, c.error);
        ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
        const BlockWriteResult r = writer.writeRange(file, test::ringSpan(ring), oldest, write);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.cause(), c.cause);
        EXPECT_EQ(r.written, c.failingBlock - 1);
        disk.close();
        // With block 1 failing this expects a file of the header alone that opens with no blocks.
        expectRecording(path, c.failingBlock - 1);
    }
}

TEST(BlockWriter, HeaderWriteFailureCarriesItsCause) {
    MemoryRecordingFile memory;
    // A limit of 100 bytes lies inside the 1612-byte header, so the header write itself fails.
    test::FailingWriteFile file(memory, 100, 1, 0, ENOSPC);
    const WriteStatus s = WriteFileHeader(file, RecordingHeader{});
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.cause(), 13);
    EXPECT_EQ(writeCauseOf(0), 0);
    EXPECT_EQ(writeCauseOf(EIO), 1);
}

TEST(BlockWriter, RingThatIsNotAPowerOfTwoIsRefused) {
    std::vector<SampleBlock> ring(1000);
    MemoryRecordingFile file;
    BlockWriter writer;
    // Slot indexes wrap by a mask, which works only for a power of two; 1000 slots are refused
    // with EINVAL before anything reaches the file.
    const BlockWriteResult r = writer.writeRange(file, ring, 0, 10);
    EXPECT_EQ(r.error, EINVAL);
    EXPECT_EQ(r.written, 0u);
    EXPECT_TRUE(file.bytes().empty());
}

}  // namespace
}  // namespace kvx
