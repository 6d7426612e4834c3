// The window's export thread: a cancel at any time leaves nothing behind, and
// a refusal comes back as its message.
#include "export/BackgroundExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "recording/PosixRecordingFile.h"
#include "support/ScratchFolder.h"
#include "support/TestRecording.h"

namespace kvx::cli {
namespace {

class BackgroundExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::writeTestRecording(input, 8, 200));
        ASSERT_EQ(file.openForReading(input), 0);
    }

    ExportRequest request(ExportFormat format, const char* name) const {
        ExportRequest r;
        r.input = input;
        r.format = format;
        r.output = folder.file(name);
        return r;
    }
    test::ScratchFolder folder{"background-export"};
    std::string input = folder.file("run.VNdat");
    PosixRecordingFile file;  // held open, as the window holds its shown file
};

TEST_F(BackgroundExportTest, ACancelBeforeTheFirstBlockLeavesNoFile) {
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::sigrok}) {
        BackgroundExport job;
        job.cancel();
        job.start(file, input, request(format, "out"));
        job.waitFinished();
        ASSERT_TRUE(job.finished());
        EXPECT_FALSE(job.succeeded());
        EXPECT_EQ(job.error(), "");  // a cancel is no failure to report
        EXPECT_EQ(folder.entries(), 1u) << "only the recording: no output, no partial file";
    }
}

TEST_F(BackgroundExportTest, WritesTheOutputAndReportsARefusal) {
    BackgroundExport job;
    job.start(file, input, request(ExportFormat::csv, "out.csv"));
    job.waitFinished();
    EXPECT_TRUE(job.succeeded()) << job.error();
    EXPECT_DOUBLE_EQ(job.progress(), 1.0);
    EXPECT_GT(std::filesystem::file_size(folder.file("out.csv")), 0u);

    ExportRequest late = request(ExportFormat::csv, "late.csv");
    late.fromSeconds = 100.0;  // after the end
    job.start(file, input, late);
    job.waitFinished();
    EXPECT_FALSE(job.succeeded());
    EXPECT_NE(job.error(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("late.csv")));
}

}  // namespace
}  // namespace kvx::cli
