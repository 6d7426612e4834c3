/*
 * Supplies the recording tests with temporary folders, predictable sample blocks, hand-made files
 * and a file that runs out of room. The pattern functions compute each value from the block index,
 * and both patternBlock and patternBlockBytes draw on them, so a decoded block and its file bytes
 * can be compared without trusting the encoder. writePatternFile uses the hand-built bytes, while
 * writeBlocksFile goes through encodeSampleBlock; both begin with the same minimal header.
 */
#include "RecordingTestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "recording/SampleBlockImage.h"

namespace kvx::test {
namespace {

// Wraps modulo 65536. The last term adds 1 for every 512 samples: block 2, sample 600 gives 262 +
// 4200 + 1 = 4463.
std::uint16_t sampleOf(std::uint64_t index, std::size_t k) {
    return static_cast<std::uint16_t>(index * 131 + k * 7 + (k >> 9));
}
std::uint8_t obdByte(std::uint64_t index, std::size_t slot, std::size_t b) {
    return static_cast<std::uint8_t>(index * 3 + slot * 5 + b + 1);
}
// Every third slot has PID 0, and the gaps move with the block: slots 0, 3 and 6 in block 0, slots
// 2 and 5 in block 1.
std::uint8_t pidOf(std::uint64_t index, std::size_t slot) {
    return (index + slot) % 3 == 0 ? 0 : static_cast<std::uint8_t>(0x04 + slot);
}
std::uint16_t minOf(std::uint64_t index, std::size_t c) { return static_cast<std::uint16_t>(6000 + index + c); }
// The top bit is always set, so the maximum is at least 32768 and stays above the minimum while
// index + c is below 26768. Block 3, channel 2 gives 32768 + 35 = 32803.
std::uint16_t maxOf(std::uint64_t index, std::size_t c) { return static_cast<std::uint16_t>(0x8000 | (index * 11 + c)); }

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the path is
    // taken from that string afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvx-recording-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    mPath = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

SampleBlock patternBlock(std::uint64_t index) {
    SampleBlock b{};
    for (std::size_t k = 0; k < b.samples.size(); ++k) b.samples[k] = sampleOf(index, k);
    for (std::size_t s = 0; s < b.obd.size(); ++s) {
        b.obd[s].pid = pidOf(index, s);
        for (std::size_t i = 0; i < 4; ++i) b.obd[s].data[i] = obdByte(index, s, i);
    }
    for (std::size_t c = 0; c < 8; ++c) {
        b.minimum[c] = minOf(index, c);
        b.maximum[c] = maxOf(index, c);
    }
    return b;
}

// Low byte first: 3584 samples, 8 slots of 5 bytes, then all minima before all maxima, which makes
// 7168 + 40 + 16 + 16 = 7240 bytes.
std::vector<std::uint8_t> patternBlockBytes(std::uint64_t index) {
    std::vector<std::uint8_t> out;
    out.reserve(7240);
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (std::size_t k = 0; k < 3584; ++k) u16(sampleOf(index, k));
    for (std::size_t s = 0; s < 8; ++s) {
        out.push_back(pidOf(index, s));
        for (std::size_t i = 0; i < 4; ++i) out.push_back(obdByte(index, s, i));
    }
    for (std::size_t c = 0; c < 8; ++c) u16(minOf(index, c));
    for (std::size_t c = 0; c < 8; ++c) u16(maxOf(index, c));
    return out;
}

bool sameBlock(const SampleBlock& a, const SampleBlock& b) {
    return a.samples == b.samples && a.minimum == b.minimum && a.maximum == b.maximum &&
           std::equal(a.obd.begin(), a.obd.end(), b.obd.begin(),
                      [](const ObdSlot& x, const ObdSlot& y) { return x.pid == y.pid && x.data == y.data; });
}

std::unique_ptr<SampleBlock[]> makeRing() { return std::make_unique<SampleBlock[]>(kRingSlots); }

namespace {
void writeHeader(std::ofstream& out, std::uint32_t channelCount) {
    std::vector<std::uint8_t> header(1612, 0);
    header[0] = 12;
    // Six bytes take in the terminating NUL, so the text fills offsets 2 to 7 and the count
    // follows at 8.
    std::memcpy(header.data() + 2, "VNdat", 6);
    for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<std::uint8_t>(channelCount >> (8 * i));
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}
}  // namespace

void writeBlocksFile(const std::string& path, std::uint32_t channelCount, std::uint64_t blocks,
                     const std::function<SampleBlock(std::uint64_t)>& make) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    writeHeader(out, channelCount);
    std::array<std::uint8_t, kSampleBlockBytes> bytes{};
    for (std::uint64_t b = 0; b < blocks; ++b) {
        encodeSampleBlock(make(b), bytes);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Stream errors stick, so a failed open is still seen here. A fatal assertion leaves only this
    // helper; the calling test runs on.
    ASSERT_TRUE(out.good()) << path;
}

void writePatternFile(const std::string& path, std::uint32_t channelCount, std::uint64_t blocks,
                      std::size_t extraBytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    writeHeader(out, channelCount);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        const std::vector<std::uint8_t> bytes = patternBlockBytes(b);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (extraBytes > 0) {
        // The partial block is the start of the next one in the pattern. extraBytes must not
        // exceed 7240, the size of this buffer.
        const std::vector<std::uint8_t> bytes = patternBlockBytes(blocks);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(extraBytes));
    }
    ASSERT_TRUE(out.good()) << path;
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, not an error, so callers should check
    // the size.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// failingBlock must be at least 1, since 0 would wrap in the subtraction. With a 1612-byte header,
// block 3 and 100 partial bytes, 1612 + 2 * 7240 + 100 = 16192 bytes get through.
FailingWriteFile::FailingWriteFile(RecordingFile& inner, std::uint64_t headerBytes, std::uint32_t failingBlock,
                                   std::size_t partialBytes, int error)
    : mInner(inner),
      mAllowed(headerBytes + std::uint64_t{failingBlock - 1} * kSampleBlockBytes + partialBytes),
      mError(error) {}

FileIoResult FailingWriteFile::write(std::span<const std::uint8_t> bytes) {
    ++mWriteCalls;
    // Zero once the allowance is used up; truncate does not lower mWritten, so cutting the file
    // gives no room back.
    const std::uint64_t room = mAllowed > mWritten ? mAllowed - mWritten : 0;
    const std::size_t pass = static_cast<std::size_t>(std::min<std::uint64_t>(room, bytes.size()));
    FileIoResult r{0, 0};
    if (pass > 0) r = mInner.write(bytes.first(pass));
    mWritten += r.bytes;
    // An error from the inner file takes precedence. The write that crosses the limit reports both
    // the bytes that passed and the error; an empty write still succeeds.
    if (r.error == 0 && pass < bytes.size()) r.error = mError;
    return r;
}

}  // namespace kvx::test
