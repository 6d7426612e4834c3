/*
 * Turns a RecordingMetadata into the checksummed bytes that follow a recording's last whole block,
 * and back. Writing collects the tagged records behind a fixed head, fills in their total length
 * and then appends a CRC over everything before it. Reading finds the tail from the file's size,
 * then checks magic, size, length and checksum before it looks at a record, and hands over a
 * result only when every record it knows holds. Two further functions carry probes between the
 * metadata and a header's channel records.
 */
#include "recording/RecordingTrailer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/LittleEndian.h"
#include "recording/RecordingFile.h"
#include "recording/RecordingFormat.h"
#include "recording/RecordingTrailerMath.h"
#include "ui/ProductInfo.h"

namespace kvx {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'K', 'V', 'X', 'm', 'e', 't', 'a', '\0'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kFixedBytes = 14;  // magic, version, length
constexpr std::size_t kChecksumBytes = 4;
constexpr std::size_t kTextMaxBytes = 64;  // version, VIN

// These numbers are stored in files, so a tag keeps its number and its record layout; new content
// needs a new tag, which parseTrailer skips where it is not known.
enum Tag : std::uint8_t { kStart = 1, kProgramVersion = 2, kProbes = 3, kScreen = 4, kVin = 5, kNote = 6, kMath = 7 };

// Entry n is the CRC remainder of the single byte n, worked out over eight shifts. Bits leave at
// the low end, so the polynomial stands in its bit-reversed form, 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();

// Each byte is mixed into the low eight bits of the running value, which pick the table entry. The
// start value and the final inversion are part of the standard CRC-32 and of the file format:
// changing either makes existing trailers read as damaged.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A text cut to `room` bytes without splitting a UTF-8 character.
std::string_view cut(std::string_view text, std::size_t room) {
    if (text.size() <= room) return text;
    // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut would
    // fall inside a character, so it moves back to the lead byte: with room 64 and a two-byte
    // character at 63 and 64, 63 bytes stay.
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// Appends tag, length and value to a vector it only refers to. The vector may reallocate with each
// record, so encodeTrailer asks for out.data() anew after the records are in.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : mOut(out) {}
    void record(Tag tag, std::span<const std::uint8_t> bytes) {
        mOut.push_back(tag);
        // The length field has 16 bits, so a value must stay below 65536 bytes. The longest text,
        // the note, is cut to 2048 before it gets here.
        put16(static_cast<std::uint16_t>(bytes.size()));
        mOut.insert(mOut.end(), bytes.begin(), bytes.end());
    }
    void text(Tag tag, std::string_view text) {
        // An empty text writes no record; on reading, the field then keeps its empty default.
        if (!text.empty()) record(tag, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

private:
    void put16(std::uint16_t v) {
        mOut.push_back(static_cast<std::uint8_t>(v));
        mOut.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    std::vector<std::uint8_t>& mOut;
};

// Each probe takes 18 bytes plus its unit: kind at 0, gain at 1, offset at 9, unit length at 17. A
// three-byte unit thus makes 21 bytes, and the next probe follows without padding.
std::vector<std::uint8_t> probesImage(const std::array<Probe, logger::kMaxChannels>& probes) {
    std::vector<std::uint8_t> image;
    for (const Probe& probe : probes) {
        std::array<std::uint8_t, 17> fixed{};
        fixed[0] = static_cast<std::uint8_t>(probe.kind);
        le::putF64(fixed.data() + 1, probe.gain);
        le::putF64(fixed.data() + 9, probe.offset);
        image.insert(image.end(), fixed.begin(), fixed.end());
        const std::string_view unit = probe.unitText();
        image.push_back(static_cast<std::uint8_t>(unit.size()));
        image.insert(image.end(), unit.begin(), unit.end());
    }
    return image;
}

bool readProbes(std::span<const std::uint8_t> in, std::array<Probe, logger::kMaxChannels>& probes) {
    std::size_t at = 0;
    for (Probe& probe : probes) {
        // `at` never passes in.size(), because each advance is checked first; the unsigned
        // subtraction therefore cannot wrap.
        if (in.size() - at < 18) return false;
        const std::uint8_t* p = in.data() + at;
        const double gain = le::getF64(p + 1);
        const double offset = le::getF64(p + 9);
        const std::size_t unitBytes = p[17];
        at += 18;
        if (unitBytes > kProbeUnitBytes || in.size() - at < unitBytes || !std::isfinite(gain) ||
            !std::isfinite(offset) || p[0] >= kProbeKindCount)
            return false;
        const std::string_view unit(reinterpret_cast<const char*>(in.data() + at), unitBytes);
        at += unitBytes;
        const ProbeKind kind = probeKindFromNumber(p[0]);
        // The stored gain and offset count only for a custom probe. Any other kind takes this
        // program's preset, though its stored numbers must still be finite.
        probe = kind == ProbeKind::Custom ? customProbe(gain, offset, unit) : probePreset(kind);
    }
    // Bytes left over after the last channel make the record invalid too.
    return at == in.size();
}

std::string textOf(std::span<const std::uint8_t> in) { return std::string(reinterpret_cast<const char*>(in.data()), in.size()); }

}  // namespace

std::vector<std::uint8_t> encodeTrailer(const RecordingMetadata& metadata) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    // Zeroes the version and length fields; the length is known only once the records are in.
    out.resize(kFixedBytes);
    le::putU16(out.data() + 8, kVersion);
    Writer w(out);
    if (metadata.started) {
        std::array<std::uint8_t, 12> start{};
        le::putU64(start.data(), static_cast<std::uint64_t>(metadata.started->unixSeconds));
        le::putI32(start.data() + 8, metadata.started->utcOffsetSeconds);
        w.record(kStart, start);
    }
    w.text(kProgramVersion, cut(metadata.programVersion, kTextMaxBytes));
    if (metadata.probes) w.record(kProbes, probesImage(*metadata.probes));
    if (metadata.screen) {
        std::array<std::uint8_t, 12> screen{};
        le::putU32(screen.data(), metadata.screen->usPerDivision);
        le::putU64(screen.data() + 4, metadata.screen->positionUs);
        w.record(kScreen, screen);
    }
    w.text(kVin, cut(metadata.vin, kTextMaxBytes));
    w.text(kNote, cut(metadata.note, kTrailerNoteMaxBytes));
    if (metadata.math) w.record(kMath, mathRecordImage(*metadata.math));
    // The length counts the records alone. With just a screen record it is 3 + 12 = 15, and the
    // whole trailer 14 + 15 + 4 = 33 bytes.
    le::putU32(out.data() + 10, static_cast<std::uint32_t>(out.size() - kFixedBytes));
    // Must follow the length, which the checksum covers, and precede the resize, so that the
    // checksum's own four bytes stay out of it.
    const std::uint32_t checksum = crc32(out);
    out.resize(out.size() + kChecksumBytes);
    le::putU32(out.data() + out.size() - kChecksumBytes, checksum);
    return out;
}

TrailerStatus parseTrailer(std::span<const std::uint8_t> bytes, RecordingMetadata& out) {
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return TrailerStatus::none;
    // Checked before the length is compared, since the subtraction there needs at least 18 bytes.
    if (bytes.size() < kFixedBytes + kChecksumBytes || bytes.size() > kTrailerMaxBytes) return TrailerStatus::damaged;
    const std::uint64_t records = le::getU32(bytes.data() + 10);
    if (records != bytes.size() - kFixedBytes - kChecksumBytes) return TrailerStatus::damaged;
    const std::size_t checked = bytes.size() - kChecksumBytes;
    if (crc32(bytes.first(checked)) != le::getU32(bytes.data() + checked)) return TrailerStatus::damaged;

    // Records collect here, so damage found halfway leaves `out` untouched. If a tag occurs twice,
    // the later valid record replaces the earlier.
    RecordingMetadata m;
    for (std::size_t at = kFixedBytes; at < checked;) {
        if (checked - at < 3) return TrailerStatus::damaged;
        const std::uint8_t tag = bytes[at];
        const std::size_t length = le::getU16(bytes.data() + at + 1);
        at += 3;
        if (checked - at < length) return TrailerStatus::damaged;
        const std::span<const std::uint8_t> value = bytes.subspan(at, length);
        at += length;
        switch (tag) {
            case kStart:
                if (length != 12) return TrailerStatus::damaged;
                m.started = RecordingMetadata::Start{static_cast<std::int64_t>(le::getU64(value.data())),
                                                     le::getI32(value.data() + 8)};
                break;
            case kProgramVersion: m.programVersion = textOf(value); break;
            case kProbes: {
                std::array<Probe, logger::kMaxChannels> probes{};
                if (!readProbes(value, probes)) return TrailerStatus::damaged;
                m.probes = probes;
                break;
            }
            case kScreen:
                if (length != 12) return TrailerStatus::damaged;
                m.screen = RecordingMetadata::Screen{le::getU32(value.data()), le::getU64(value.data() + 4)};
                break;
            case kVin: m.vin = textOf(value); break;
            case kNote: m.note = textOf(value); break;
            case kMath: {
                MathChannel math;
                const MathRecordStatus status = readMathRecord(value, math);
                if (status == MathRecordStatus::damaged) return TrailerStatus::damaged;
                // An unknown definition leaves m.math as it was, and the loop goes on with the
                // next record.
                if (status == MathRecordStatus::read) m.math = math;
                break;
            }
            default: break;  // a later program's record
        }
    }
    out = std::move(m);
    return TrailerStatus::read;
}

TrailerStatus readTrailer(RecordingFile& file, RecordingMetadata& out) {
    const FileSizeResult size = file.size();
    if (size.error != 0 || size.bytes < kRecordingHeaderBytes) return TrailerStatus::none;
    const std::uint64_t end = recordingBlockOffset(recordingBlockCount(size.bytes));
    const std::uint64_t rest = size.bytes - end;
    if (rest == 0) return TrailerStatus::none;
    // One byte more than a trailer may have: a longer tail arrives as 4097 bytes and parseTrailer
    // refuses it for its size, instead of judging a cut-off piece.
    std::array<std::uint8_t, kTrailerMaxBytes + 1> bytes{};
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(rest, bytes.size()));
    const FileIoResult got = file.readAt(end, std::span<std::uint8_t>(bytes.data(), wanted));
    if (got.error != 0) return TrailerStatus::damaged;
    // Only the bytes really read are passed on; after a short read the length no longer adds up.
    return parseTrailer(std::span<const std::uint8_t>(bytes.data(), got.bytes), out);
}

WriteStatus writeTrailer(RecordingFile& file, std::uint64_t blocks, const RecordingMetadata& metadata) {
    const std::vector<std::uint8_t> image = encodeTrailer(metadata);
    const FileIoResult written = file.write(image);
    if (written.error == 0 && written.bytes == image.size()) return {0};
    // A trailer in part would read as damaged: the file ends at its last block instead.
    (void)file.truncate(recordingBlockOffset(blocks));
    // A short write without an errno becomes EIO, so that ok() cannot report success. The result
    // is the write's error, whatever the truncation did.
    return {written.error != 0 ? written.error : EIO};
}

void applyTrailerProbes(const RecordingMetadata& metadata, RecordingHeader& header) {
    if (!metadata.probes) return;
    for (std::size_t k = 0; k < header.channels.size(); ++k) {
        ChannelView& channel = header.channels[k];
        const Probe& probe = (*metadata.probes)[k];
        // The record's flag is what its samples carry: an x10 probe only with it.
        if ((probe.kind == ProbeKind::X10) != channel.hasX10()) continue;
        setProbe(channel, probe);
    }
}

// Takes the probes of all channel records, whatever header.channelCount says, because the probes
// record has a fixed number of entries.
RecordingMetadata metadataOf(const RecordingHeader& header) {
    RecordingMetadata m;
    m.programVersion = product::kVersion;
    std::array<Probe, logger::kMaxChannels> probes{};
    for (std::size_t k = 0; k < probes.size(); ++k) probes[k] = probeOf(header.channels[k]);
    m.probes = probes;
    return m;
}

}  // namespace kvx
