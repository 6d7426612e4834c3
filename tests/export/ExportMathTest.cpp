// The math channel's column in CSV and in a sigrok session: the value of each
// sample row from the same rows as the channels' columns, exact for a sum, a
// difference and a product, and no value where a quotient's divisor lies
// within one converter step of zero.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export/ExportColumns.h"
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

// Three blocks, so that rows are also checked across block borders.
constexpr std::uint32_t kBlocks = 3;
// Two channels share a packet's samples, so a block holds half as many rows as samples.
constexpr std::uint32_t kRows = logger::kSamplesPerPacket / 2;

// Channel 1 in volts, varied row by row; channel 2 behind a current clamp
// (100 A per volt), from three converter steps below zero to three above.
std::uint16_t storedA(std::uint64_t row) { return static_cast<std::uint16_t>(6000 + row * 37 % 801); }
// Runs through 6397 to 6403, where 6400 is zero volts: a remainder of 3 gives exactly zero, 2 and
// 4 give one step to either side. These three rows are the ones without a quotient.
std::uint16_t storedB(std::uint64_t row) { return static_cast<std::uint16_t>(6397 + row % 7); }
// For example, 6397 lies three steps below zero and gives -0.01875 V, which the clamp turns into
// -1.875 A.
double volts(std::uint16_t stored) { return (static_cast<int>(stored) - 6400) * 0.00625; }

// Builds the recording in memory in file order: header, sample blocks, trailer. It uses EXPECT
// checks because the ASSERT ones cannot be used in a function that returns a value.
MemoryRecordingFile clampRecording() {
    MemoryRecordingFile file;
    RecordingHeader header;
    header.channelCount = 2;
    header.channels[0].setShortName("Akku");
    header.channels[1].setShortName("Pumpa");
    EXPECT_TRUE(WriteFileHeader(file, header).ok());
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        SampleBlock block{};
        for (std::uint32_t i = 0; i < kRows; ++i) {
            // The channels alternate within a block, channel 1 at even places and channel 2 at odd
            // ones. The row number runs on from block to block, so the expected value follows from
            // the row alone.
            block.samples[2 * i] = storedA(std::uint64_t{b} * kRows + i);
            block.samples[2 * i + 1] = storedB(std::uint64_t{b} * kRows + i);
        }
        std::array<std::uint8_t, kSampleBlockBytes> image{};
        encodeSampleBlock(block, image);
        EXPECT_EQ(file.write(image).bytes, image.size());
    }
    RecordingMetadata metadata;
    std::array<Probe, 8> probes{};
    // Just the second channel gets a probe, which is why its column is headed "Pumpa [A]" while
    // the first stays a plain "Akku".
    probes[1] = probePreset(ProbeKind::Clamp10mVPerA);
    metadata.probes = probes;
    EXPECT_TRUE(writeTrailer(file, kBlocks, metadata).ok());
    return file;
}

// Sources count from zero: A is "Akku" in volts and B is "Pumpa" in amperes.
MathChannel mathOf(MathOperation operation, const char* name) {
    MathChannel math;
    math.enabled = true;
    math.operation = operation;
    math.sourceA = 0;
    math.sourceB = 1;
    math.setName(name);
    return math;
}

// What the row's math value must be, from the volts and the clamp's amperes;
// NaN where it has none.
double expectedValue(MathOperation operation, std::uint64_t row) {
    const double a = volts(storedA(row));
    // Results are compared for exact equality, so the order of the arithmetic matters: volts
    // first, then the factor of 100. Another order could differ in the last bit.
    const double b = volts(storedB(row)) * 100.0;
    switch (operation) {
        case MathOperation::Sum: return a + b;
        case MathOperation::Difference: return a - b;
        case MathOperation::Product: return a * b;
        // One converter step is 0.625 A behind the clamp. The limit itself counts as too small, so
        // stored values 6399, 6400 and 6401 have no quotient, while 6398 with -1.25 A has one.
        case MathOperation::Quotient: return std::abs(b) <= 100.0 * 0.00625 ? NAN : a / b;
        default: return NAN;
    }
}

// Starts with one field, so n separators give n + 1 fields. A row without a math value ends in a
// separator and still yields an empty fourth field, which the tests rely on.
std::vector<std::string> fieldsOf(const std::string& line, char separator) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Ignores the progress and reports no cancel, so an export runs to its end.
class Progress final : public cli::ExportProgress {
    void begin(std::uint64_t) override {}
    void update(std::uint64_t, std::uint64_t) override {}
    bool cancelled() const override { return false; }
};

class ExportMathTest : public ::testing::Test {
protected:
    void exportAs(cli::ExportFormat format, const std::optional<MathChannel>& math, cli::CsvDialect dialect =
                                                                                        cli::CsvDialect::standard) {
        cli::ExportRequest request;
        request.format = format;
        request.csvDialect = dialect;
        request.math = math;
        request.output = output(format).string();
        // Cases share one file name per format. Without the removal, an export that wrote nothing
        // would leave the previous case's file to be checked.
        std::filesystem::remove(request.output);
        cli::exportRecording(source, request, progress);
    }
    std::filesystem::path output(cli::ExportFormat format) const {
        return folder.path() / (format == cli::ExportFormat::csv ? "out.csv" : "out.sr");
    }
    std::vector<std::string> csvLines() const {
        std::vector<std::string> lines;
        std::istringstream in(readText(output(cli::ExportFormat::csv)));
        // getline() takes off the line feed but leaves a carriage return, so lines of the
        // spreadsheet dialect still end in "\r".
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::ScratchFolder folder{"export-math"};
    // Has to stand before source, which is built from it.
    MemoryRecordingFile file = clampRecording();
    cli::RecordingSource source{file, "math.VNdat"};
    Progress progress;
};

// Both formats are checked against the same expected values, so they cannot drift apart unnoticed.
TEST_F(ExportMathTest, EveryRowHasItsValueInCsvAndSigrok) {
    const struct {
        MathOperation operation;
        const char* name;
        const char* column;
    } cases[] = {
        {MathOperation::Sum, "S", "S [V]"},
        {MathOperation::Difference, "D", "D [V]"},
        {MathOperation::Product, "P", "P [W]"},
        {MathOperation::Quotient, "R", "R [Ω]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        exportAs(cli::ExportFormat::csv, mathOf(c.operation, c.name));
        const std::vector<std::string> lines = csvLines();
        // One heading line and 5376 rows; a row without a value must still be written.
        ASSERT_EQ(lines.size(), 1u + kBlocks * kRows);
        EXPECT_EQ(lines[0], std::string("time_s,Akku,Pumpa [A],") + c.column);
        std::uint32_t gaps = 0;
        for (std::uint64_t row = 0; row < kBlocks * kRows; ++row) {
            const std::vector<std::string> fields = fieldsOf(lines[1 + row], ',');
            ASSERT_EQ(fields.size(), 4u) << lines[1 + row];
            const double expected = expectedValue(c.operation, row);
            if (std::isnan(expected)) {
                ++gaps;
                ASSERT_EQ(fields[3], "") << "row " << row;
            } else {
                // Exact equality means that the text must carry enough digits to give back the
                // same double.
                ASSERT_EQ(std::strtod(fields[3].c_str(), nullptr), expected) << "row " << row << ": " << fields[3];
            }
        }
        // Three rows in seven: B one step below zero, at zero, one step above (5376 rows: 768 times seven).
        EXPECT_EQ(gaps, c.operation == MathOperation::Quotient ? 3 * (kBlocks * kRows / 7) : 0);

        exportAs(cli::ExportFormat::sigrok, mathOf(c.operation, c.name));
        const std::string metadata = zipEntry(output(cli::ExportFormat::sigrok), "metadata");
        EXPECT_NE(metadata.find(std::string("total analog=3\nanalog1=Akku\nanalog2=Pumpa [A]\nanalog3=") + c.column +
                                "\n"),
                  std::string::npos)
            << metadata;
        // The math channel is the third analog channel, after the two recorded ones. At four bytes
        // a row, 5376 rows make 21504 bytes, so this one entry holds them all.
        const std::string samples = zipEntry(output(cli::ExportFormat::sigrok), "analog-1-3-1");
        ASSERT_EQ(samples.size(), std::size_t{kBlocks} * kRows * 4);
        for (std::uint64_t row = 0; row < kBlocks * kRows; ++row) {
            // Four little-endian bytes a row. A float has no empty text to mark a gap, so here a
            // missing value is a NaN.
            const float value = std::bit_cast<float>(le::getU32(reinterpret_cast<const std::uint8_t*>(samples.data()) + 4 * row));
            const double expected = expectedValue(c.operation, row);
            if (std::isnan(expected)) {
                ASSERT_TRUE(std::isnan(value)) << "row " << row;
            } else {
                // The session stores floats, so the expected double is rounded in the same way
                // first.
                ASSERT_EQ(value, static_cast<float>(expected)) << "row " << row;
            }
        }
    }
}

// The spreadsheet's decimal comma; a column only for a math channel that is
// on and whose sources the file holds.
TEST_F(ExportMathTest, TheColumnFollowsTheDialectAndOnlyAComputableChannel) {
    exportAs(cli::ExportFormat::csv, mathOf(MathOperation::Product, "P"), cli::CsvDialect::spreadsheet);
    std::vector<std::string> lines = csvLines();
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBFtime_s;Akku;Pumpa [A];P [W]\r");
    const std::vector<std::string> fields = fieldsOf(lines[2], ';');
    ASSERT_EQ(fields.size(), 4u);
    std::string point = fields[3];
    ASSERT_NE(point.find(','), std::string::npos) << point;
    // strtod() needs a point here; the carriage return at the end of the field merely ends the
    // number.
    point.replace(point.find(','), 1, ".");
    EXPECT_EQ(std::strtod(point.c_str(), nullptr), expectedValue(MathOperation::Product, 1));

    MathChannel off = mathOf(MathOperation::Sum, "S");
    off.enabled = false;
    MathChannel pastTheFile = mathOf(MathOperation::Sum, "S");
    // Counted from zero, this is a third channel, and the recording has two.
    pastTheFile.sourceB = 2;
    MathChannel negated = mathOf(MathOperation::Negate, "N");
    negated.sourceB = 7;  // not read: the column stays
    const struct {
        const char* what;
        std::optional<MathChannel> math;
        const char* head;
    } cases[] = {
        {"none", std::nullopt, "time_s,Akku,Pumpa [A]"},
        {"off", off, "time_s,Akku,Pumpa [A]"},
        {"a source the file does not hold", pastTheFile, "time_s,Akku,Pumpa [A]"},
        {"B not read", negated, "time_s,Akku,Pumpa [A],N [V]"},
    };
    // An unusable math channel leaves out its column but does not stop the export: the file is
    // still written with both recorded channels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exportAs(cli::ExportFormat::csv, c.math);
        lines = csvLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.head);
    }
}

}  // namespace
}  // namespace kvx
