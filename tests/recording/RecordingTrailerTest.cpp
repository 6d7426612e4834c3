// The trailer after a recording's last block: written and read back, unseen by
// the fixed layout's reader, and damaged in every way a reader must notice.
#include "recording/RecordingTrailer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "recording/RecordingTrailerMath.h"
#include "recording/MemoryRecordingFile.h"
#include "recording/PosixRecordingFile.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingReader.h"
#include "RecordingTestFiles.h"

namespace kvx {
namespace {

// The fuel pump's power: the supply's volts times the clamp's amperes.
MathChannel powerMath() {
    MathChannel math;
    math.enabled = true;
    math.operation = MathOperation::Product;
    math.sourceA = 1;
    math.sourceB = 0;
    math.setName("P");
    math.colour = 0x0000A5FF;
    math.unitsPerDiv = 12.5;
    math.zeroDivisions = -1.25;
    return math;
}

RecordingMetadata fullMetadata() {
    RecordingMetadata m;
    m.started = RecordingMetadata::Start{1'798'761'600, 3600};  // 2027-01-01 01:00 local, UTC+1
    m.programVersion = "1.2.2.19";
    std::array<Probe, logger::kMaxChannels> probes{};
    probes[0] = probePreset(ProbeKind::Clamp10mVPerA);
    probes[1] = probePreset(ProbeKind::Pressure10Bar);
    probes[2] = probePreset(ProbeKind::X10);
    probes[3] = customProbe(100.0, -50.0, "°C");
    m.probes = probes;
    m.screen = RecordingMetadata::Screen{10'000, 123'456};
    m.vin = "WVWZZZ1JZXW000001";
    m.note = "Üzemanyag-szivattyú, hidegindítás";
    m.math = powerMath();
    return m;
}

// CRC-32 of IEEE 802.3 bit by bit, as the standard defines it, to re-seal bytes a case changed.
std::uint32_t referenceCrc(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
void reseal(std::vector<std::uint8_t>& bytes) {
    le::putU32(bytes.data() + 10, static_cast<std::uint32_t>(bytes.size() - 18));
    le::putU32(bytes.data() + bytes.size() - 4, referenceCrc(bytes, bytes.size() - 4));
}

TEST(RecordingTrailer, WrittenAndReadBack) {
    const RecordingMetadata written = fullMetadata();
    const std::vector<std::uint8_t> image = encodeTrailer(written);
    EXPECT_LT(image.size(), kRecordingBlockBytes);
    RecordingMetadata read;
    ASSERT_EQ(parseTrailer(image, read), TrailerStatus::read);
    EXPECT_EQ(read, written);
    EXPECT_EQ(isoLocalTime(*read.started), "2027-01-01T01:00:00+01:00");
    EXPECT_EQ(isoLocalTime({1'798'761'600, -(5 * 3600 + 30 * 60)}), "2026-12-31T18:30:00-05:30");

    // Nothing known is a trailer too; a note too long for the room is cut at a character.
    RecordingMetadata empty;
    ASSERT_EQ(parseTrailer(encodeTrailer({}), empty), TrailerStatus::read);
    EXPECT_TRUE(empty.empty());
    RecordingMetadata longNote;
    longNote.note = std::string(kTrailerNoteMaxBytes - 1, 'a') + "é";
    ASSERT_EQ(parseTrailer(encodeTrailer(longNote), read), TrailerStatus::read);
    EXPECT_EQ(read.note, std::string(kTrailerNoteMaxBytes - 1, 'a'));
}

// The fixed layout's reader takes the trailer for an incomplete block: the
// same block count and the same samples as the file without it, whose bytes
// are the first ones of the file with it.
TEST(RecordingTrailer, TheFixedLayoutsReaderSeesTheSameBlocks) {
    test::TempFolder folder;
    const std::string plain = folder.file("plain.VNdat");
    const std::string trailed = folder.file("trailed.VNdat");
    constexpr std::uint64_t kBlocks = 70;
    test::writePatternFile(plain, 4, kBlocks);
    test::writePatternFile(trailed, 4, kBlocks);
    ASSERT_EQ(replaceTrailer(trailed, fullMetadata()), 0);
    const std::vector<std::uint8_t> a = test::readWholeFile(plain);
    const std::vector<std::uint8_t> b = test::readWholeFile(trailed);
    ASSERT_GT(b.size(), a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));

    auto ring = test::makeRing();
    for (const std::string& path : {plain, trailed}) {
        SCOPED_TRACE(path);
        PosixRecordingFile file;
        ASSERT_EQ(file.openForReading(path), 0);
        RecordingReader reader;
        RecordingInfo info;
        ASSERT_EQ(reader.inspect(file, info), OpenStatus::opened);
        EXPECT_EQ(info.blockCount, kBlocks);
        const WindowLoadResult r =
            reader.loadWindow(file, planRecordingWindow(info.blockCount, 0, test::kRingSlots), test::ringSpan(ring));
        ASSERT_EQ(r.loaded, kBlocks);
        for (std::uint64_t k = 0; k < kBlocks; ++k) ASSERT_TRUE(test::sameBlock(ring[k], test::patternBlock(k))) << k;
        RecordingMetadata m;
        EXPECT_EQ(readTrailer(file, m), path == plain ? TrailerStatus::none : TrailerStatus::read);
    }
    // Replaced, not added to: the file keeps one trailer, the new one.
    RecordingMetadata other;
    other.note = "második";
    ASSERT_EQ(replaceTrailer(trailed, other), 0);
    MemoryRecordingFile again(test::readWholeFile(trailed));
    RecordingMetadata m;
    ASSERT_EQ(readTrailer(again, m), TrailerStatus::read);
    EXPECT_EQ(m, other);
    EXPECT_EQ(recordingBlockCount(again.size().bytes), kBlocks);
}

TEST(RecordingTrailer, DamagedTrailersAreToldApartFromIncompleteBlocks) {
    const std::vector<std::uint8_t> sound = encodeTrailer(fullMetadata());
    using Change = std::function<void(std::vector<std::uint8_t>&)>;
    const struct {
        const char* what;
        Change change;
        TrailerStatus expected;
    } cases[] = {
        {"a byte of a record", [](auto& b) { b[20] ^= 0x01; }, TrailerStatus::damaged},
        {"a byte of the checksum", [](auto& b) { b.back() ^= 0x80; }, TrailerStatus::damaged},
        {"the last byte cut off", [](auto& b) { b.pop_back(); }, TrailerStatus::damaged},
        {"a byte more", [](auto& b) { b.push_back(0); }, TrailerStatus::damaged},
        {"the magic alone", [](auto& b) { b.resize(8); }, TrailerStatus::damaged},
        {"a record running past the end, sealed",
         [](auto& b) {
             le::putU16(b.data() + 15, 0xFFFF);
             reseal(b);
         },
         TrailerStatus::damaged},
        {"a start record of the wrong length, sealed",
         [](auto& b) {
             le::putU16(b.data() + 15, 11);
             b.insert(b.begin() + 14 + 3 + 11, 0);  // keeps the records in step after the shorter one
             b.erase(b.begin() + 14 + 3 + 12);
             reseal(b);
         },
         TrailerStatus::damaged},
        {"a probe kind no program knows, sealed",
         [](auto& b) {
             const std::size_t probes = 14 + 3 + 12 + 3 + 8;  // after the start and version records
             ASSERT_EQ(b[probes], 3);
             b[probes + 3] = 9;
             reseal(b);
         },
         TrailerStatus::damaged},
        {"a record of a later program, sealed",
         [](auto& b) {
             const std::vector<std::uint8_t> later = {0x77, 2, 0, 'h', 'i'};
             b.insert(b.end() - 4, later.begin(), later.end());
             reseal(b);
         },
         TrailerStatus::read},
        {"no magic: an incomplete block", [](auto& b) { b[0] = 'X'; }, TrailerStatus::none},
        {"nothing", [](auto& b) { b.clear(); }, TrailerStatus::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = sound;
        c.change(bytes);
        RecordingMetadata m;
        m.note = "untouched";
        EXPECT_EQ(parseTrailer(bytes, m), c.expected);
        if (c.expected == TrailerStatus::read) {
            EXPECT_EQ(m, fullMetadata());
        } else {
            EXPECT_EQ(m.note, "untouched");
        }
    }
}

// Every operation with every field away from its default reads back exactly.
TEST(RecordingTrailer, TheMathChannelReadsBackExactly) {
    for (int op = 0; op < kMathOperationCount; ++op) {
        SCOPED_TRACE(op);
        RecordingMetadata written;
        MathChannel& math = written.math.emplace();
        math.enabled = op % 2 == 0;
        math.operation = static_cast<MathOperation>(op);
        math.sourceA = static_cast<std::uint8_t>(7 - op);
        math.sourceB = static_cast<std::uint8_t>(op);
        math.setName(op == 3 ? "Nyomás" : "Mat" + std::to_string(op));
        math.colour = 0x00123456u + static_cast<std::uint32_t>(op);
        math.unitsPerDiv = 0.1 * (op + 1);
        math.zeroDivisions = (op - 2.5) / 3.0;  // below and above the centre, not short decimals
        math.setOwnUnit(op == 1 ? "°C" : op == 4 ? "kPa/ms" : "");
        RecordingMetadata read;
        ASSERT_EQ(parseTrailer(encodeTrailer(written), read), TrailerStatus::read);
        ASSERT_TRUE(read.math);
        EXPECT_EQ(*read.math, math);
        EXPECT_EQ(read, written);
    }
}

// The math record as the last one of an otherwise full trailer, sealed.
std::vector<std::uint8_t> withMathRecord(const std::vector<std::uint8_t>& value) {
    RecordingMetadata rest = fullMetadata();
    rest.math.reset();
    std::vector<std::uint8_t> bytes = encodeTrailer(rest);
    const std::uint8_t head[] = {7, static_cast<std::uint8_t>(value.size()), static_cast<std::uint8_t>(value.size() >> 8)};
    bytes.insert(bytes.end() - 4, std::begin(head), std::end(head));
    bytes.insert(bytes.end() - 4, value.begin(), value.end());
    reseal(bytes);
    return bytes;
}

// A math record that does not add up damages the trailer like any other
// record; a definition of a later program (an operation or a source this one
// does not know) is left aside alone and the rest still reads.
TEST(RecordingTrailer, AMathRecordThatDoesNotHold) {
    const std::vector<std::uint8_t> sound = mathRecordImage(powerMath());
    ASSERT_EQ(sound.size(), 26u + 1u);  // the name "P", no own unit
    using Change = std::function<void(std::vector<std::uint8_t>&)>;
    enum class Expect { read, readWithoutMath, damaged };
    const struct {
        const char* what;
        Change change;
        Expect expected;
    } cases[] = {
        {"as written", [](auto&) {}, Expect::read},
        {"a later program's flag", [](auto& v) { v[0] |= 0x80; }, Expect::read},
        {"an operation no program of today knows", [](auto& v) { v[1] = kMathOperationCount; }, Expect::readWithoutMath},
        {"an operation far off", [](auto& v) { v[1] = 0xFF; }, Expect::readWithoutMath},
        {"source A past the channels", [](auto& v) { v[2] = logger::kMaxChannels; }, Expect::readWithoutMath},
        {"source B past the channels", [](auto& v) { v[3] = 0xFF; }, Expect::readWithoutMath},
        {"a byte short", [](auto& v) { v.pop_back(); }, Expect::damaged},
        {"a byte more", [](auto& v) { v.push_back(0); }, Expect::damaged},
        {"the fixed part alone", [](auto& v) { v.resize(24); }, Expect::damaged},
        {"the record of the first layout, the zero line a client y", [](auto& v) { v.erase(v.begin() + 20, v.begin() + 24); },
         Expect::damaged},
        {"a name running past the record", [](auto& v) { v[24] = 5; }, Expect::damaged},
        {"a name longer than its room",
         [](auto& v) {
             v[24] = 11;
             v.insert(v.begin() + 25, 10, 'x');
         },
         Expect::damaged},
        {"a unit longer than its room",
         [](auto& v) {
             v.back() = 9;
             v.insert(v.end(), 9, 'u');
         },
         Expect::damaged},
        {"a NUL in the name", [](auto& v) { v[25] = 0; }, Expect::damaged},
        {"a scale of zero", [](auto& v) { le::putF64(v.data() + 8, 0.0); }, Expect::damaged},
        {"a scale that is no number", [](auto& v) { le::putF64(v.data() + 8, std::nan("")); }, Expect::damaged},
        {"a zero line that is no number", [](auto& v) { le::putF64(v.data() + 16, std::nan("")); }, Expect::damaged},
        {"a zero line past every plot", [](auto& v) { le::putF64(v.data() + 16, -HUGE_VAL); }, Expect::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> value = sound;
        c.change(value);
        RecordingMetadata m;
        m.note = "untouched";
        const TrailerStatus status = parseTrailer(withMathRecord(value), m);
        if (c.expected == Expect::damaged) {
            EXPECT_EQ(status, TrailerStatus::damaged);
            EXPECT_EQ(m.note, "untouched");
            continue;
        }
        ASSERT_EQ(status, TrailerStatus::read);
        RecordingMetadata expected = fullMetadata();
        if (c.expected == Expect::readWithoutMath) expected.math.reset();
        EXPECT_EQ(m, expected);
    }
}

// A trailer that does not fit leaves the file at its last whole block.
TEST(RecordingTrailer, AFailedTrailerWriteIsCutOff) {
    MemoryRecordingFile inner;
    test::FailingWriteFile full(inner, kRecordingHeaderBytes, 1, 100, ENOSPC);  // room for 100 bytes after the header
    ASSERT_TRUE(WriteFileHeader(full, RecordingHeader{}).ok());
    const WriteStatus status = writeTrailer(full, 0, fullMetadata());
    EXPECT_EQ(status.cause(), kWriteCauseDiskFull);
    EXPECT_EQ(inner.size().bytes, kRecordingHeaderBytes);
    RecordingMetadata m;
    EXPECT_EQ(readTrailer(inner, m), TrailerStatus::none);
}

TEST(RecordingTrailer, ProbesGoToTheChannelsTheirSamplesAgreeWith) {
    RecordingHeader header;
    header.channels[2].x10 = 1;  // the x10 probe of the trailer's third channel
    header.channels[4].x10 = 1;  // the trailer says "Nincs": the record's flag is what the samples carry
    applyTrailerProbes(fullMetadata(), header);
    EXPECT_EQ(probeOf(header.channels[0]).unitText(), "A");
    EXPECT_EQ(probeOf(header.channels[1]), probePreset(ProbeKind::Pressure10Bar));
    EXPECT_EQ(probeOf(header.channels[2]), probePreset(ProbeKind::X10));
    EXPECT_EQ(probeOf(header.channels[3]).unitText(), "°C");
    EXPECT_EQ(probeOf(header.channels[4]), probePreset(ProbeKind::X10));
    auto expected = *fullMetadata().probes;
    expected[4] = probePreset(ProbeKind::X10);
    EXPECT_EQ(metadataOf(header).probes, expected);
}

}  // namespace
}  // namespace kvx
