/*
 * Checks the plain string rules that turn a home folder, a stored path or a chosen folder into the
 * path of the temporary recording file.
 */
#include "recording/TempFilePath.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(TempFilePath, DefaultLiesInTheHomeFolder) {
    EXPECT_EQ(defaultTempFolder("/home/u"), "/home/u/KVX4100 REC");
    EXPECT_EQ(defaultTempFilePath("/home/u"), "/home/u/KVX4100 REC/KVXTemp.VNdat");
    // A home folder that already ends in a separator must not produce a doubled one.
    EXPECT_EQ(defaultTempFilePath("/home/u/"), "/home/u/KVX4100 REC/KVXTemp.VNdat");
    EXPECT_EQ(defaultTempFilePath("/"), "/KVX4100 REC/KVXTemp.VNdat");
}

TEST(TempFilePath, InitialFolderIsEverythingBeforeTheLastSeparator) {
    // A file directly under the root and a name without any separator both give an empty folder.
    // For /data/ the last separator is the final character, so /data remains.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/KVX4100 REC/KVXTemp.VNdat", "/home/u/KVX4100 REC"},
        {"/data/KVXTemp.VNdat", "/data"},
        {"/KVXTemp.VNdat", ""},
        {"KVXTemp.VNdat", ""},
        {"", ""},
        {"/data/", "/data"},
        {"relative/dir/f", "relative/dir"},
    };
    for (const auto& c : cases) EXPECT_EQ(initialFolderOf(c.path), c.folder) << c.path;
}

TEST(TempFilePath, ChosenFolderGetsTheFixedFileNameWithOneSeparator) {
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {
        {"/", "/KVXTemp.VNdat"},
        {"/data", "/data/KVXTemp.VNdat"},
        {"/data/", "/data/KVXTemp.VNdat"},
        {"/home/u/KVX4100 REC", "/home/u/KVX4100 REC/KVXTemp.VNdat"},
        {"/mnt/mérések", "/mnt/mérések/KVXTemp.VNdat"},
    };
    for (const auto& c : cases) EXPECT_EQ(pathInChosenFolder(c.folder), c.path) << c.folder;
}

// Holds for files below a named folder; for one directly under the root the folder part is empty,
// not the root.
TEST(TempFilePath, ChoosingTheFolderOfThePathGivesThePathBack) {
    for (const char* path : {"/home/u/KVX4100 REC/KVXTemp.VNdat", "/data/KVXTemp.VNdat"})
        EXPECT_EQ(pathInChosenFolder(initialFolderOf(path)), path);
}

}  // namespace
}  // namespace kvx
