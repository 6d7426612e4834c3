/*
 * Checks the recording file on a real file system: who may open it, what creating does to existing
 * content, which paths are refused and what a full disk leaves behind. Opening and creating return
 * 0 or an error code, and sizes are checked against a 1612-byte header plus 7240 bytes for each
 * block. The full-disk test takes the longest path: it writes blocks from a ring until space runs
 * out, then reopens the file and reads back the blocks that were written.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "RecordingTestFiles.h"
#include "recording/BlockWriter.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingReader.h"
#include "support/NonRegularFiles.h"

namespace kvx {
namespace {

TEST(PosixRecordingFile, OpenWithoutSharingRefusesASecondOpener) {
    test::TempFolder folder;
    const std::string path = folder.file("shown.VNdat");
    test::writePatternFile(path, 1, 2);
    PosixRecordingFile shown;
    ASSERT_EQ(shown.openForReading(path), 0);
    PosixRecordingFile second;
    EXPECT_EQ(second.openForReading(path), EWOULDBLOCK);
    EXPECT_EQ(second.create(path), EWOULDBLOCK);
    EXPECT_FALSE(second.isOpen());
    // Header and two blocks make 1612 + 14480 = 16092 bytes; the refusal has to come before the
    // file is emptied.
    EXPECT_EQ(std::filesystem::file_size(path), 1612u + 2 * 7240) << "a refused create truncates nothing";
    shown.close();
    // Closing the first object ends its hold on the file, and the earlier refusals leave the
    // second object usable.
    EXPECT_EQ(second.openForReading(path), 0);
}

TEST(PosixRecordingFile, CreateEmptiesAnExistingFileAndMissingFilesDoNotOpen) {
    test::TempFolder folder;
    const std::string path = folder.file("temp.VNdat");
    test::writePatternFile(path, 8, 5);
    PosixRecordingFile file;
    ASSERT_EQ(file.create(path), 0);
    EXPECT_EQ(file.size().bytes, 0u);
    ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
    EXPECT_EQ(file.size().bytes, 1612u);
    EXPECT_EQ(file.path(), path);

    PosixRecordingFile missing;
    EXPECT_EQ(missing.openForReading(folder.file("none.VNdat")), ENOENT);
    EXPECT_EQ(missing.create(folder.file("no/such/folder.VNdat")), ENOENT);
    // Even an empty write reports EBADF, since no open has succeeded on this object.
    EXPECT_EQ(missing.write(std::span<const std::uint8_t>()).error, EBADF);
}

// Only regular files are recordings: a FIFO without a writer, a device, a
// socket and a directory are refused at once, for reading and for creating,
// and left as they are.
TEST(PosixRecordingFile, AnythingButARegularFileIsRefusedWithoutWaiting) {
    test::TempFolder folder;
    const std::vector<test::NonRegularFile> nonRegular = test::makeNonRegularFiles(folder.path());
    const test::FifoRelease release(folder.path());
    for (const test::NonRegularFile& target : nonRegular) {
        SCOPED_TRACE(target.kind);
        PosixRecordingFile file;
        EXPECT_EQ(file.openForReading(target.path), kNotRegularFileError);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.create(target.path), kNotRegularFileError);
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_FALSE(release.released()) << "an open waited for a writer of the FIFO";
    EXPECT_TRUE(std::filesystem::is_fifo(nonRegular[0].path));
    EXPECT_TRUE(std::filesystem::is_directory(nonRegular[3].path));

    // A regular file still opens.
    const std::string path = folder.file("plain.VNdat");
    test::writePatternFile(path, 1, 1);
    PosixRecordingFile plain;
    ASSERT_EQ(plain.openForReading(path), 0);
    EXPECT_EQ(plain.size().bytes, 1612u + 7240);
}

// A real full disk: a small tmpfs. Needs the right to mount (root in CI).
TEST(PosixRecordingFile, RealFullDiskGivesCause13AndAFileThatOpens) {
    test::TempFolder folder;
    const std::string mountPoint = folder.file("small");
    std::filesystem::create_directory(mountPoint);
    // In 40960 bytes, 5 blocks fit after the header (37812 bytes in all); a sixth would need
    // 45052.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=40k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    // Locals are destroyed in reverse order, also when an ASSERT returns early: the unmount runs
    // after the file object is gone, as an open file would keep the mount busy, and before the
    // folder holding the mount point is destroyed.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{mountPoint};

    auto ring = test::makeRing();
    for (std::uint32_t k = 0; k < 20; ++k) ring[k] = test::patternBlock(k);
    const std::string path = mountPoint + "/full.VNdat";
    PosixRecordingFile file;
    ASSERT_EQ(file.create(path), 0);
    ASSERT_TRUE(WriteFileHeader(file, RecordingHeader{}).ok());
    BlockWriter writer;
    const BlockWriteResult r = writer.writeRange(file, test::ringSpan(ring), 0, 20);
    EXPECT_EQ(r.cause(), 13);
    EXPECT_LT(r.written, 20u);
    EXPECT_GT(r.written, 0u);
    file.close();

    ASSERT_EQ(file.openForReading(path), 0);
    RecordingReader reader;
    RecordingInfo info;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    // The size must come to whole blocks: no part of the block that did not fit may stay at the
    // end.
    EXPECT_EQ(info.fileBytes, 1612 + std::uint64_t{r.written} * 7240);
    EXPECT_EQ(info.blockCount, r.written);
    ASSERT_EQ(reader.loadWindow(file, {0, r.written}, test::ringSpan(ring).subspan(0)).status, OpenStatus::opened);
    for (std::uint32_t k = 0; k < r.written; ++k) EXPECT_TRUE(test::sameBlock(ring[k], test::patternBlock(k)));
}

}  // namespace
}  // namespace kvx
