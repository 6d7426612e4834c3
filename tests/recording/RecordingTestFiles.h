#pragma once

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "types/SampleBlock.h"
#include "recording/RecordingFile.h"

namespace kvx::test {

inline constexpr std::uint32_t kRingSlots = 16384;  // the sample ring's size

// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return mPath; }
    std::string file(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// A block whose every field tells which block it is (file block `index`).
SampleBlock patternBlock(std::uint64_t index);
// The 7240 bytes that block has in a file, built by hand from the same pattern.
std::vector<std::uint8_t> patternBlockBytes(std::uint64_t index);
bool sameBlock(const SampleBlock& a, const SampleBlock& b);

// The sample ring (16384 zeroed blocks, 118 MB).
std::unique_ptr<SampleBlock[]> makeRing();
inline std::span<SampleBlock> ringSpan(const std::unique_ptr<SampleBlock[]>& ring) {
    return {ring.get(), kRingSlots};
}

// Writes a recording file by hand: a 1612-byte header with the given channel
// count (other header bytes zero), `blocks` pattern blocks from `firstIndex`
// on, then `extraBytes` bytes of a partial block.
void writePatternFile(const std::string& path, std::uint32_t channelCount, std::uint64_t blocks,
                      std::size_t extraBytes = 0);

// Writes a recording file of `blocks` blocks made by `make(index)`, with the
// header of writePatternFile and the blocks through the block image encoder.
void writeBlocksFile(const std::string& path, std::uint32_t channelCount, std::uint64_t blocks,
                     const std::function<SampleBlock(std::uint64_t)>& make);

std::vector<std::uint8_t> readWholeFile(const std::string& path);

// A write layer over another file that fails like a full disk: the bytes up to
// block `failingBlock` (1-based, counted from the first write after the
// header) and `partialBytes` of that block reach the file, then the write
// fails with `error`, and so does every later one.
class FailingWriteFile final : public RecordingFile {
public:
    FailingWriteFile(RecordingFile& inner, std::uint64_t headerBytes, std::uint32_t failingBlock,
                     std::size_t partialBytes, int error);

    FileIoResult write(std::span<const std::uint8_t> bytes) override;
    FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return mInner.readAt(offset, into);
    }
    FileSizeResult size() override { return mInner.size(); }
    int truncate(std::uint64_t bytes) override { return mInner.truncate(bytes); }
    int writeCalls() const { return mWriteCalls; }

private:
    RecordingFile& mInner;
    std::uint64_t mAllowed;  // bytes that reach the file before the failure
    std::uint64_t mWritten = 0;
    int mError;
    int mWriteCalls = 0;
};

// A file that claims more bytes than it can deliver, as a file cut by someone
// else between the size check and the read would.
class OverstatedSizeFile final : public RecordingFile {
public:
    OverstatedSizeFile(RecordingFile& inner, std::uint64_t extra) : mInner(inner), mExtra(extra) {}
    FileIoResult write(std::span<const std::uint8_t> bytes) override { return mInner.write(bytes); }
    FileIoResult readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return mInner.readAt(offset, into);
    }
    FileSizeResult size() override {
        FileSizeResult s = mInner.size();
        s.bytes += mExtra;
        return s;
    }
    int truncate(std::uint64_t bytes) override { return mInner.truncate(bytes); }

private:
    RecordingFile& mInner;
    std::uint64_t mExtra;
};

}  // namespace kvx::test
