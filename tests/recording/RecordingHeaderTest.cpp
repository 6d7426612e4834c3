/*
 * Pins the byte layout of a recording header and checks that reading it back restores it. One set
 * of known values exists twice, as a filled RecordingHeader and as bytes laid out by hand, so a
 * change in the written layout shows up as a mismatch at a stated offset; both versions must be
 * edited together. The remaining cases cover the leading bytes, the channel count taken from the
 * file, and the exchange of OBD definitions with channel rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "acquisition/OBDChannel.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingHeader.h"
#include "recording/RecordingReader.h"
#include "RecordingTestFiles.h"

namespace kvx {
namespace {

// Channel 1 and 2 and OBD row 1 with known values; the rest as constructed.
RecordingHeader knownHeader() {
    RecordingHeader h;
    h.channelCount = 2;
    ChannelView& a = h.channels[0];
    a.setComment("Motor");
    a.comment[10] = 'x';  // bytes after the NUL are written as they lie in memory
    a.setShortName("CH1");
    a.colour = 0x0000FF;
    a.visible = 1;
    a.x10 = 1;
    // 300 is 0x012C and fills two bytes, so a swapped byte order would show; the -5 of the second
    // channel does the same for the sign.
    a.zeroY = 300;
    a.offset = -1.5;
    // Unlike -1.5 and 0.5, 3.3 has no exact binary form, so its eight bytes also pin the rounded
    // double.
    a.spare = 3.3;
    a.voltsPerDiv = 0.5;
    h.channels[1].zeroY = -5;
    h.channels[1].voltsPerDiv = 2.0;
    ObdPanelDefinition& rpm = h.obdPanels[0];
    rpm.pid = 0x0C;
    setObdText(rpm.shortName, "RPM");
    setObdText(rpm.description, "Engine speed");
    rpm.upperEnd = 8000.0;
    setObdText(rpm.unit, "1/min");
    return h;
}

class Bytes {
public:
    void add(std::initializer_list<int> bytes) {
        for (int b : bytes) mBytes.push_back(static_cast<std::uint8_t>(b));
    }
    // Pads with zeros up to the field width; a string as long as the field or longer is cut there
    // and gets no NUL.
    void text(const char* s, std::size_t field) {
        const std::size_t n = std::strlen(s);
        for (std::size_t i = 0; i < field; ++i) mBytes.push_back(i < n ? static_cast<std::uint8_t>(s[i]) : 0);
    }
    void zeros(std::size_t n) { mBytes.insert(mBytes.end(), n, 0); }
    std::vector<std::uint8_t>& bytes() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// Spells the numbers out as little-endian bytes without calling any header code, so an error in
// the writer cannot repeat itself in the expectation.
std::vector<std::uint8_t> knownHeaderByHand() {
    Bytes b;
    b.add({0x0C, 0x00, 'V', 'N', 'd', 'a', 't', 0x00});
    b.add({0x02, 0x00, 0x00, 0x00});
    // Channel 1.
    b.text("Motor", 41);
    // The comment field starts at offset 12, after the 8 identifying bytes and the 4-byte count,
    // so its character 10 lies at offset 22, past the NUL of "Motor".
    b.bytes()[12 + 10] = 'x';
    b.text("CH1", 11);
    b.add({0xFF, 0x00, 0x00, 0x00});                          // colour
    b.add({0x01});                                            // visible
    b.add({0x01, 0x00, 0x00, 0x00});                          // x10
    b.add({0x2C, 0x01, 0x00, 0x00});                          // zero line 300
    b.add({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF});  // -1.5
    b.add({0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x0A, 0x40});  // 3.3
    b.add({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F});  // 0.5
    // Channel 2.
    b.zeros(41 + 11 + 4 + 1 + 4);
    b.add({0xFB, 0xFF, 0xFF, 0xFF});  // -5
    b.zeros(16);
    b.add({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40});  // 2.0
    // Channels 3 to 8 stay zero. A channel record takes 41 + 11 + 4 + 1 + 4 + 4 + 8 + 8 + 8 = 89
    // bytes.
    b.zeros(6 * 89);
    // OBD row 1, then seven rows as reset.
    b.add({0x0C, 0x00});
    b.text("RPM", 21);
    b.text("Engine speed", 61);
    b.add({0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xBF, 0x40});  // 8000.0
    b.zeros(8);
    b.text("1/min", 11);
    // A reset row is not all zero: it carries the text "OBD" twice and 10000.0. Each row takes 2 +
    // 21 + 61 + 8 + 8 + 11 = 111 bytes, so the whole header is 12 + 8 * 89 + 8 * 111 = 1612.
    for (int k = 1; k < 8; ++k) {
        b.add({0x00, 0x00});
        b.text("OBD", 21);
        b.text("OBD", 61);
        b.add({0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0xC3, 0x40});  // 10000.0
        b.zeros(8);
        b.zeros(11);
    }
    return b.bytes();
}

TEST(RecordingHeader, WrittenHeaderIsExactly1612BytesAsBuiltByHand) {
    // Declared before the file so that it is destroyed after it, when the file object is already
    // gone.
    test::TempFolder folder;
    PosixRecordingFile file;
    ASSERT_EQ(file.create(folder.file("h.VNdat")), 0);
    const WriteStatus status = WriteFileHeader(file, knownHeader());
    ASSERT_TRUE(status.ok()) << status.error;
    file.close();
    const std::vector<std::uint8_t> written = test::readWholeFile(folder.file("h.VNdat"));
    const std::vector<std::uint8_t> expected = knownHeaderByHand();
    // Both sizes are asserted before the loop, which indexes the two vectors in step.
    ASSERT_EQ(expected.size(), 1612u);
    ASSERT_EQ(written.size(), 1612u);
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "offset " << i;
}

TEST(RecordingHeader, FirstEightBytesIdentifyTheFile) {
    for (std::uint32_t n : {1u, 2u, 4u, 8u}) {
        RecordingHeader h;
        h.channelCount = n;
        MemoryRecordingFile file;
        ASSERT_TRUE(WriteFileHeader(file, h).ok());
        const std::vector<std::uint8_t> want = {0x0C, 0x00, 'V', 'N', 'd', 'a', 't', 0x00,
                                                static_cast<std::uint8_t>(n), 0, 0, 0};
        EXPECT_EQ(std::vector<std::uint8_t>(file.bytes().begin(), file.bytes().begin() + 12), want) << n;
    }
}

TEST(RecordingHeader, ReadsBackAsWritten) {
    RecordingHeader header = knownHeader();
    for (std::size_t k = 2; k < 8; ++k) header.channels[k].voltsPerDiv = 5.0;  // a valid range everywhere
    MemoryRecordingFile file;
    ASSERT_TRUE(WriteFileHeader(file, header).ok());
    RecordingReader reader;
    RecordingInfo info;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    EXPECT_EQ(info.header, header);
    EXPECT_EQ(info.blockCount, 0u);
    EXPECT_EQ(info.totalTime(), 0u);
}

TEST(RecordingHeader, TwoChannelFileGivesChannelCountTwo) {
    // The program runs in 8-channel mode; the file decides.
    test::TempFolder folder;
    const std::string path = folder.file("two.VNdat");
    test::writePatternFile(path, 2, 3);
    PosixRecordingFile file;
    ASSERT_EQ(file.openForReading(path), 0);
    RecordingReader reader;
    RecordingInfo info;
    // Preset to a count other than the file's, so the 2 expected below can only come from inspect
    // replacing it.
    info.header.channelCount = 8;
    ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
    EXPECT_EQ(info.header.channelCount, 2u);
}

TEST(RecordingHeader, PanelsWithoutPidBecomeInactive) {
    auto rows = std::make_unique<std::array<OBDChannel, 8>>();
    for (OBDChannel& row : *rows) {
        row.definition().pid = 0x0D;
        // The rows start active with a PID, so the checks below prove that empty definitions clear
        // both.
        row.setActive(true);
    }
    RecordingHeader allEmpty;  // eight reset definitions, PID 0
    EXPECT_EQ(applyObdPanels(allEmpty.obdPanels, *rows), 0u);
    for (const OBDChannel& row : *rows) {
        EXPECT_FALSE(row.active());
        EXPECT_EQ(row.pid(), 0);
    }

    RecordingHeader mixed = knownHeader();
    // Row 0 already has PID 0x0C from knownHeader, so rows 0 and 5 are the two expected; they were
    // left inactive by the step above.
    mixed.obdPanels[5].pid = 0x05;
    EXPECT_EQ(applyObdPanels(mixed.obdPanels, *rows), 2u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ((*rows)[k].active(), k == 0 || k == 5) << k;
    EXPECT_EQ(obdText((*rows)[0].definition().unit), "1/min");
    // The way back: definitions collected from the rows must rebuild the same header, inactive
    // rows included. The 2 is knownHeader's channel count.
    EXPECT_EQ(RecordingHeader::of(2, mixed.channels, obdPanelsOf(*rows)), mixed);
}

}  // namespace
}  // namespace kvx
