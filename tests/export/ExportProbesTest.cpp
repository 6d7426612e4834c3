// A recording whose trailer gives its channels a current clamp and a pressure
// transducer exports amperes and bar, in CSV and in a sigrok session; without
// probes the columns stay volts.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportProgress.h"
#include "export/RecordingExport.h"
#include "export/RecordingSource.h"
#include "platform/LittleEndian.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingTrailer.h"
#include "recording/SampleBlockImage.h"
#include "ExportOutputFiles.h"
#include "support/ScratchFolder.h"

namespace kvx {
namespace {

using test::readText;
using test::zipEntry;

// Two channels: every sample of channel 1 is 0.1 V, of channel 2 2.5 V.
MemoryRecordingFile twoChannelRecording(const std::optional<std::array<Probe, 8>>& probes) {
    // The recording is built in file order: header, one sample block and, when there are probes,
    // the trailer. It lives in memory, so each case of the test gets a fresh one.
    MemoryRecordingFile file;
    RecordingHeader header;
    header.channelCount = 2;
    header.channels[0].setShortName("Pumpa");
    header.channels[1].setShortName("Rail");
    EXPECT_TRUE(WriteFileHeader(file, header).ok());
    SampleBlock block{};
    // Samples of the two channels alternate, even indexes belonging to channel 1. Raw 6400 is 0 V
    // and 160 counts make a volt, so 16 counts above it are 0.1 V and 400 are 2.5 V.
    for (std::size_t i = 0; i < block.samples.size(); ++i) block.samples[i] = i % 2 == 0 ? 6400 + 16 : 6400 + 400;
    std::array<std::uint8_t, kSampleBlockBytes> image{};
    encodeSampleBlock(block, image);
    EXPECT_EQ(file.write(image).bytes, image.size());
    // Without probes no trailer is written at all, so the recording ends after its sample block
    // and the exporter has to manage with volts.
    if (probes) {
        RecordingMetadata metadata;
        metadata.probes = probes;
        EXPECT_TRUE(writeTrailer(file, 1, metadata).ok());
    }
    return file;
}

// Ignores the progress reports and never cancels, so each export runs to its end.
class Progress final : public cli::ExportProgress {
    void begin(std::uint64_t) override {}
    void update(std::uint64_t, std::uint64_t) override {}
    bool cancelled() const override { return false; }
};

TEST(ExportProbes, CurrentClampGivesAmperesAndPressureBarInEveryExport) {
    test::ScratchFolder folder("export-probes");
    std::array<Probe, 8> probes{};
    // The clamp turns 0.1 V into 0.1 / 0.01 = 10 A. The transducer reads 0 bar at 0.5 V and 2.5
    // bar per volt, so 2.5 V gives (2.5 - 0.5) * 2.5 = 5 bar.
    probes[0] = probePreset(ProbeKind::Clamp10mVPerA);
    probes[1] = probePreset(ProbeKind::Pressure10Bar);
    const struct {
        const char* what;
        std::optional<std::array<Probe, 8>> probes;
        const char* head;
        const char* firstRow;
        const char* names;
        float first, second;
    } cases[] = {
        {"clamp and pressure", probes, "time_s,Pumpa [A],Rail [bar]\n", "0.000000,10.00000,5.00000\n",
         "analog1=Pumpa [A]\nanalog2=Rail [bar]\n", 10.0f, 5.0f},
        {"no probes", std::nullopt, "time_s,Pumpa,Rail\n", "0.000000,0.10000,2.50000\n",
         "analog1=Pumpa\nanalog2=Rail\n", 0.1f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRecordingFile file = twoChannelRecording(c.probes);
        cli::RecordingSource source(file, "probes.VNdat");
        Progress progress;
        cli::ExportRequest csv;
        csv.output = (folder.path() / "out.csv").string();
        cli::exportRecording(source, csv, progress);
        const std::string text = readText(csv.output);
        // This has to stop the test on a mismatch: the next check starts reading where the
        // expected heading ends, and substr throws when that lies past the end of the text.
        ASSERT_EQ(text.substr(0, std::strlen(c.head)), c.head);
        EXPECT_EQ(text.substr(std::strlen(c.head), std::strlen(c.firstRow)), c.firstRow);

        cli::ExportRequest sr;
        sr.format = cli::ExportFormat::sigrok;
        sr.output = (folder.path() / "out.sr").string();
        // Both cases write to the same path, so the session of the previous case is removed first.
        // On the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(sr.output);
        cli::exportRecording(source, sr, progress);
        EXPECT_NE(zipEntry(sr.output, "metadata").find(c.names), std::string::npos) << zipEntry(sr.output, "metadata");
        const std::string one = zipEntry(sr.output, "analog-1-1-1");
        const std::string two = zipEntry(sr.output, "analog-1-2-1");
        // The checks below read four bytes from each entry, so a shorter entry must end the test
        // here.
        ASSERT_GE(one.size(), 4u);
        ASSERT_GE(two.size(), 4u);
        // The entry holds little-endian 32-bit floats already converted to the probe's quantity;
        // its first four bytes are the channel's first sample.
        EXPECT_FLOAT_EQ(std::bit_cast<float>(le::getU32(reinterpret_cast<const std::uint8_t*>(one.data()))), c.first);
        EXPECT_FLOAT_EQ(std::bit_cast<float>(le::getU32(reinterpret_cast<const std::uint8_t*>(two.data()))), c.second);
    }
}

}  // namespace
}  // namespace kvx
